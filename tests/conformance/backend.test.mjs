// The product backend half of nuvrela-devserver: sign-up bookkeeping and the chat endpoint,
// answered locally or forwarded to an OpenAI-compatible server on the loopback.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile, readdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { startDevServer, uniqueEmail } from './devserver.mjs';

async function post(url, body, headers = {}) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', ...headers },
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
  const text = await response.text();
  let json = null;
  try { json = JSON.parse(text); } catch { json = null; }
  return { status: response.status, json, text, headers: response.headers };
}

async function signUp(server, password = 'correct-horse') {
  const email = uniqueEmail('backend');
  const answer = await post(`${server.authUrl}/signup`, { email, password, data: { display_name: 'Ada' } },
    { apikey: server.anonKey });
  assert.equal(answer.status, 200);
  return { email, password, session: answer.json };
}

function chatBody(message) {
  return { message, provider: 'openai', model: 'gpt-4o', temperature: 0.7, stream: false };
}

async function dataFilesText(dir) {
  const names = await readdir(dir);
  const parts = await Promise.all(names.filter((n) => n.startsWith('devserver.sqlite3')).map((n) => readFile(join(dir, n))));
  return Buffer.concat(parts).toString('latin1');
}

describe('backend with the local reply', () => {
  let server;
  before(async () => { server = await startDevServer(); });
  after(async () => { await server.stop(); });

  test('sign-up bookkeeping records the account but never the password', async () => {
    const { email, password, session } = await signUp(server, 'Unmistakable-Pw-41');
    const recorded = await post(`${server.apiUrl}/auth/signup`, { email, password, display_name: 'Ada' },
      { Authorization: 'Bearer null', apikey: server.anonKey });
    assert.equal(recorded.status, 201);
    assert.equal(recorded.headers.get('access-control-allow-origin'), null, 'no page may read the answer');
    assert.equal(recorded.json.email, email);
    assert.equal(recorded.json.display_name, 'Ada');

    const files = await dataFilesText(server.dataDir);
    assert.ok(files.includes(email), 'the record is on disk');
    assert.ok(!files.includes(password), 'no password on disk');
    assert.ok(!files.includes(session.refresh_token), 'no refresh token on disk');
    assert.ok(!files.includes(session.access_token), 'no access token on disk');
    // The data folder existed before the server started; its files are still the owner's alone.
    const names = (await readdir(server.dataDir)).filter((n) => n.startsWith('devserver.sqlite3'));
    assert.ok(names.length > 0);
    for (const name of names) {
      const { mode } = await stat(join(server.dataDir, name));
      assert.equal(mode & 0o777, 0o600, name);
    }
  });

  test('bookkeeping rejects bodies it cannot record', async () => {
    const cases = [
      { body: '{"email":', status: 400 },
      { body: { display_name: 'No mail' }, status: 400 },
      { body: { email: 42 }, status: 400 },
      { body: { email: 'a@example.test', display_name: ['x'] }, status: 400 },
    ];
    for (const c of cases) {
      const answer = await post(`${server.apiUrl}/auth/signup`, c.body, { apikey: server.anonKey });
      assert.equal(answer.status, c.status, JSON.stringify(c.body));
      assert.equal(typeof answer.json.error, 'string');
    }
    const huge = await post(`${server.apiUrl}/auth/signup`, { email: 'a@example.test', pad: 'x'.repeat(1024 * 1024) },
      { apikey: server.anonKey });
    assert.equal(huge.status, 413);
  });

  test('bookkeeping is for the browser alone: the anon key, and nothing from a web page', async () => {
    const body = { email: uniqueEmail('cross'), display_name: 'Eve' };
    const cases = [
      { name: 'no key', headers: {}, status: 401 },
      { name: 'a wrong key', headers: { apikey: 'not-the-key' }, status: 401 },
      { name: 'the key from a page', headers: { apikey: server.anonKey, Origin: 'http://evil.example' }, status: 403 },
    ];
    for (const c of cases) {
      const answer = await post(`${server.apiUrl}/auth/signup`, body, c.headers);
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.headers.get('access-control-allow-origin'), null, c.name);
    }
    // A form post a page may send without asking first.
    const simple = await fetch(`${server.apiUrl}/auth/signup`, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain', Origin: 'http://evil.example' },
      body: JSON.stringify(body),
    });
    assert.equal(simple.status, 403);
    const preflight = await fetch(`${server.apiUrl}/auth/signup`, {
      method: 'OPTIONS',
      headers: { Origin: 'http://evil.example', 'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'apikey, content-type' },
    });
    assert.equal(preflight.headers.get('access-control-allow-origin'), null);
    assert.equal(preflight.headers.get('access-control-allow-headers'), null);
  });

  test('chat needs a live access token of this server', async () => {
    const { session } = await signUp(server);
    const unauthorised = [
      {},
      { Authorization: 'Bearer null' },
      { Authorization: `Bearer ${server.anonKey}` },
      { Authorization: `Bearer ${session.access_token.slice(0, -3)}abc` },
    ];
    for (const headers of unauthorised) {
      const answer = await post(`${server.apiUrl}/ai/chat`, chatBody('hello'), headers);
      assert.equal(answer.status, 401, JSON.stringify(headers).slice(0, 40));
      assert.equal(typeof answer.json.error, 'string');
    }

    const auth = { Authorization: `Bearer ${session.access_token}` };
    const answer = await post(`${server.apiUrl}/ai/chat`, chatBody('  What is "this"?  '), auth);
    assert.equal(answer.status, 200);
    assert.match(answer.headers.get('content-type'), /^application\/json/);
    assert.equal(answer.json.response, 'Local assistant: you said "  What is "this"?  "');

    const invalid = await post(`${server.apiUrl}/ai/chat`, { prompt: 'no message key' }, auth);
    assert.equal(invalid.status, 400);

    const out = await fetch(`${server.authUrl}/logout`, { method: 'POST', headers: { apikey: server.anonKey, ...auth } });
    assert.equal(out.status, 204);
    const afterLogout = await post(`${server.apiUrl}/ai/chat`, chatBody('hello'), auth);
    assert.equal(afterLogout.status, 401, 'a signed-out session no longer opens the chat');
  });
});

describe('backend forwarding to an OpenAI-compatible endpoint', () => {
  let llm;
  let server;
  const seen = [];
  let failNext = false;
  before(async () => {
    llm = createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => { body += chunk; });
      request.on('end', () => {
        seen.push({ url: request.url, headers: request.headers, body: JSON.parse(body) });
        if (failNext) {
          failNext = false;
          response.writeHead(500, { 'Content-Type': 'application/json' }).end('{"error":"boom"}');
          return;
        }
        const content = `echo: ${JSON.parse(body).messages.at(-1).content}`;
        response.writeHead(200, { 'Content-Type': 'application/json' })
          .end(JSON.stringify({ choices: [{ index: 0, message: { role: 'assistant', content } }] }));
      });
    });
    await new Promise((resolve) => llm.listen(0, '127.0.0.1', resolve));
    server = await startDevServer([], {
      NUVRELA_DEV_LLM_URL: `http://127.0.0.1:${llm.address().port}/v1/chat/completions`,
      NUVRELA_DEV_LLM_API_KEY: 'upstream-key',
    });
  });
  after(async () => {
    await server.stop();
    await new Promise((resolve) => llm.close(resolve));
  });

  test('the message goes upstream and the first choice comes back as "response"', async () => {
    const { session } = await signUp(server);
    const auth = { Authorization: `Bearer ${session.access_token}` };
    const answer = await post(`${server.apiUrl}/ai/chat`, chatBody('Summarise this page'), auth);
    assert.equal(answer.status, 200);
    assert.equal(answer.json.response, 'echo: Summarise this page');
    const upstream = seen.at(-1);
    assert.equal(upstream.url, '/v1/chat/completions');
    assert.equal(upstream.headers.authorization, 'Bearer upstream-key');
    assert.equal(upstream.body.model, 'gpt-4o');
    assert.deepEqual(upstream.body.messages, [{ role: 'user', content: 'Summarise this page' }]);
    assert.equal(upstream.body.stream, false);

    failNext = true;
    const failed = await post(`${server.apiUrl}/ai/chat`, chatBody('again'), auth);
    assert.equal(failed.status, 502);
    assert.equal(typeof failed.json.error, 'string');
  });
});
