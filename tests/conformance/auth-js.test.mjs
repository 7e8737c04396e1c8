// Drives nuvrela-devserver with the official @supabase/auth-js client and checks that
// it answers the way the hosted authentication service does.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { setTimeout as sleep } from 'node:timers/promises';
import { AuthClient } from '@supabase/auth-js';
import { decodeJwt, memoryStorage, startDevServer, uniqueEmail } from './devserver.mjs';

const STORAGE_KEY = 'sb-127-auth-token';
const REDIRECT = 'http://127.0.0.1:3000/auth/callback';
const REUSE_INTERVAL_SECONDS = 2;

function makeClient(server, { flowType = 'implicit', storage = memoryStorage() } = {}) {
  const client = new AuthClient({
    url: server.authUrl,
    headers: { apikey: server.anonKey, Authorization: `Bearer ${server.anonKey}` },
    storageKey: STORAGE_KEY,
    storage,
    autoRefreshToken: false,
    persistSession: true,
    detectSessionInUrl: false,
    flowType,
  });
  const events = [];
  client.onAuthStateChange((event, session) => { events.push({ event, session }); });
  return { client, storage, events };
}

function stored(storage) {
  const text = storage.getItem(STORAGE_KEY);
  return text ? JSON.parse(text) : null;
}

async function settle() {
  // Auth-js hands events to callbacks asynchronously; give them a moment to land.
  await sleep(50);
}

async function rawAuth(server, path, { method = 'POST', body, headers = {}, versioned = true } = {}) {
  const response = await fetch(`${server.authUrl}${path}`, {
    method,
    headers: {
      apikey: server.anonKey,
      ...(versioned ? { 'X-Supabase-Api-Version': '2024-01-01' } : {}),
      ...(body !== undefined ? { 'Content-Type': 'application/json' } : {}),
      ...headers,
    },
    body: typeof body === 'string' || body === undefined ? body : JSON.stringify(body),
    redirect: 'manual',
  });
  const text = await response.text();
  let json = null;
  try { json = text ? JSON.parse(text) : null; } catch { json = null; }
  return { status: response.status, headers: response.headers, json, text };
}

async function signUpUser(server, password = 'correct-horse') {
  const email = uniqueEmail();
  const { client } = makeClient(server);
  const { data, error } = await client.signUp({ email, password, options: { data: { display_name: 'Ada' } } });
  assert.equal(error, null);
  return { email, password, user: data.user };
}

async function signedInClient(server, email, password, options) {
  const made = makeClient(server, options);
  const { error } = await made.client.signInWithPassword({ email, password });
  assert.equal(error, null);
  await settle();
  return made;
}

describe('against a default server', () => {
  let server;
  before(async () => {
    server = await startDevServer(['--refresh-token-reuse-interval', String(REUSE_INTERVAL_SECONDS)]);
  });
  after(async () => {
    const { code } = await server.stop();
    assert.equal(code, 0, 'SIGTERM ends the server cleanly');
  });

  test('the printed lines describe a reachable server and a hosted-style anon key', async () => {
    assert.match(server.authUrl, /^http:\/\/127\.0\.0\.1:\d+\/auth\/v1$/);
    assert.equal(server.apiUrl, server.authUrl.replace(/\/auth\/v1$/, '/api/v1'));
    assert.notEqual(new URL(server.authUrl).port, '0');
    assert.equal(server.anonKey.length, 208);
    const { header, payload } = decodeJwt(server.anonKey);
    assert.deepEqual(header, { alg: 'HS256', typ: 'JWT' });
    assert.equal(payload.role, 'anon');
    assert.equal(payload.iss, 'supabase');
    const settings = await rawAuth(server, '/settings', { method: 'GET' });
    assert.equal(settings.status, 200);
    assert.equal(settings.json.mailer_autoconfirm, true);
  });

  test('sign-up returns a session, stores it and announces SIGNED_IN', async () => {
    const { client, storage, events } = makeClient(server);
    const email = uniqueEmail('Signup').toUpperCase();
    const { data, error } = await client.signUp({
      email, password: 'correct-horse', options: { data: { display_name: 'Ada Lovelace' } },
    });
    assert.equal(error, null);
    assert.ok(data.session, 'autoconfirm gives a session');
    assert.equal(data.user.email, email.toLowerCase());
    assert.equal(data.user.user_metadata.display_name, 'Ada Lovelace');
    assert.equal(data.user.user_metadata.email_verified, true);
    assert.ok(data.user.email_confirmed_at);
    assert.deepEqual(data.user.app_metadata, { provider: 'email', providers: ['email'] });
    assert.equal(data.user.identities.length, 1);
    assert.equal(data.user.identities[0].provider, 'email');
    assert.equal(data.session.token_type, 'bearer');
    assert.equal(data.session.expires_in, 3600);
    assert.match(data.session.refresh_token, /^[a-z0-9]{12}$/);
    await settle();
    assert.deepEqual(events.map((e) => e.event), ['INITIAL_SESSION', 'SIGNED_IN']);
    assert.equal(stored(storage).access_token, data.session.access_token);

    const { header, payload } = decodeJwt(data.session.access_token);
    assert.deepEqual(header, { alg: 'HS256', typ: 'JWT' });
    assert.equal(payload.aud, 'authenticated');
    assert.equal(payload.role, 'authenticated');
    assert.equal(payload.iss, server.authUrl);
    assert.equal(payload.sub, data.user.id);
    assert.equal(payload.email, email.toLowerCase());
    assert.equal(payload.phone, '');
    assert.equal(payload.aal, 'aal1');
    assert.equal(payload.is_anonymous, false);
    assert.equal(payload.exp - payload.iat, 3600);
    assert.equal(payload.exp, data.session.expires_at);
    assert.equal(payload.amr[0].method, 'password');
    assert.match(payload.session_id, /^[0-9a-f-]{36}$/);
    assert.equal(payload.user_metadata.display_name, 'Ada Lovelace');
    assert.deepEqual(payload.app_metadata, data.user.app_metadata);
  });

  test('sign-up refuses a registered address and weak or oversized passwords', async () => {
    const { email } = await signUpUser(server);
    const { client } = makeClient(server);
    const again = await client.signUp({ email, password: 'another-pass' });
    assert.equal(again.error.name, 'AuthApiError');
    assert.equal(again.error.status, 422);
    assert.equal(again.error.code, 'user_already_exists');
    assert.equal(again.error.message, 'User already registered');

    const weak = await client.signUp({ email: uniqueEmail(), password: '123' });
    assert.equal(weak.error.name, 'AuthWeakPasswordError');
    assert.equal(weak.error.status, 422);
    assert.deepEqual(weak.error.reasons, ['length']);

    const long = await client.signUp({ email: uniqueEmail(), password: 'x'.repeat(73) });
    assert.equal(long.error.status, 400);
    assert.equal(long.error.code, 'validation_failed');

    const badEmail = await client.signUp({ email: 'not-an-address', password: 'correct-horse' });
    assert.equal(badEmail.error.status, 400);
    assert.equal(badEmail.error.code, 'validation_failed');
  });

  test('password sign-in stores the session; wrong or unknown credentials give invalid_credentials', async () => {
    const { email, password } = await signUpUser(server);
    const { client, storage, events } = makeClient(server);
    const ok = await client.signInWithPassword({ email, password });
    assert.equal(ok.error, null);
    assert.equal(ok.data.user.email, email);
    await settle();
    assert.ok(events.some((e) => e.event === 'SIGNED_IN'));
    assert.equal(stored(storage).refresh_token, ok.data.session.refresh_token);

    for (const attempt of [{ email, password: 'wrong-password' }, { email: uniqueEmail('nobody'), password }]) {
      const { client: other } = makeClient(server);
      const { data, error } = await other.signInWithPassword(attempt);
      assert.equal(data.session, null);
      assert.equal(error.name, 'AuthApiError');
      assert.equal(error.status, 400);
      assert.equal(error.code, 'invalid_credentials');
      assert.equal(String(error), 'AuthApiError: Invalid login credentials');
    }
  });

  test('errors come in the versioned or the legacy body, with x-sb-error-code', async () => {
    const { email } = await signUpUser(server);
    const body = { email, password: 'wrong-password' };
    const versioned = await rawAuth(server, '/token?grant_type=password', { body });
    assert.equal(versioned.status, 400);
    assert.deepEqual(versioned.json, { code: 'invalid_credentials', message: 'Invalid login credentials' });
    assert.equal(versioned.headers.get('x-sb-error-code'), 'invalid_credentials');
    assert.equal(versioned.headers.get('x-supabase-api-version'), '2024-01-01');

    const legacy = await rawAuth(server, '/token?grant_type=password', { body, versioned: false });
    assert.deepEqual(legacy.json, { code: 400, error_code: 'invalid_credentials', msg: 'Invalid login credentials' });
    assert.equal(legacy.headers.get('x-sb-error-code'), 'invalid_credentials');
    assert.equal(legacy.headers.get('x-supabase-api-version'), null);
  });

  test('malformed requests get the service\'s errors', async () => {
    const cases = [
      { path: '/token?grant_type=password', body: '{"email": ', status: 400, code: 'bad_json' },
      { path: '/signup', body: '[1, 2]', status: 400, code: 'bad_json' },
      { path: '/signup', body: '', status: 400, code: 'bad_json' },
      { path: '/token?grant_type=magic', body: {}, status: 400, code: 'invalid_credentials' },
      { path: '/token?grant_type=password', body: {}, status: 400, code: 'validation_failed' },
      { path: '/token?grant_type=refresh_token', body: { refresh_token: '' }, status: 400, code: 'validation_failed' },
      { path: '/token?grant_type=refresh_token', body: { refresh_token: 'zzzzzzzzzzzz' }, status: 400, code: 'refresh_token_not_found' },
      { path: '/token?grant_type=pkce', body: { auth_code: '', code_verifier: 'x' }, status: 400, code: 'validation_failed' },
      { path: '/signup', body: 'x'.repeat(1024 * 1024 + 1), status: 413, code: 'request_entity_too_large' },
      { path: '/nowhere', body: {}, status: 404, code: 'not_found' },
    ];
    for (const c of cases) {
      const answer = await rawAuth(server, c.path, { body: c.body });
      assert.equal(answer.status, c.status, `${c.path} ${String(c.body).slice(0, 20)}`);
      assert.equal(answer.json.code, c.code, `${c.path} ${String(c.body).slice(0, 20)}`);
    }
  });

  test('the gateway demands a valid apikey except on the open routes', async () => {
    const missing = await fetch(`${server.authUrl}/settings`);
    assert.equal(missing.status, 401);
    assert.deepEqual(await missing.json(), {
      message: 'No API key found in request', hint: 'No `apikey` request header or url param was found.',
    });
    const forged = server.anonKey.slice(0, -4) + (server.anonKey.endsWith('AAAA') ? 'BBBB' : 'AAAA');
    const client = new AuthClient({ url: server.authUrl, headers: { apikey: forged }, storage: memoryStorage(), autoRefreshToken: false });
    const { error } = await client.signInWithPassword({ email: uniqueEmail(), password: 'whatever1' });
    assert.equal(error.status, 401);
    assert.equal(error.message, 'Invalid API key');
    const byQuery = await fetch(`${server.authUrl}/settings?apikey=${server.anonKey}`);
    assert.equal(byQuery.status, 200);
    const open = await fetch(`${server.authUrl}/authorize?provider=google&redirect_to=${encodeURIComponent(REDIRECT)}`);
    assert.equal(open.status, 200, '/authorize is an open route');
  });

  test('refresh rotates tokens and handles replays of old ones', async () => {
    const { email, password } = await signUpUser(server);
    const { client, storage, events } = await signedInClient(server, email, password);
    const r0 = stored(storage).refresh_token;

    const first = await client.refreshSession();
    assert.equal(first.error, null);
    const r1 = first.data.session.refresh_token;
    assert.notEqual(r1, r0);
    await settle();
    assert.equal(events.at(-1).event, 'TOKEN_REFRESHED');
    assert.equal(stored(storage).refresh_token, r1);

    const replay = async (token) => makeClient(server).client.refreshSession({ refresh_token: token });

    // r0 is the parent of the active token: the client lost the last answer, so it gets r1 again.
    const lost = await replay(r0);
    assert.equal(lost.error, null);
    assert.equal(lost.data.session.refresh_token, r1);

    const second = await client.refreshSession();
    assert.equal(second.error, null);
    const r2 = second.data.session.refresh_token;

    // Within the reuse window a spent token still works and starts a new branch.
    const inWindow = await replay(r0);
    assert.equal(inWindow.error, null);
    const r3 = inWindow.data.session.refresh_token;
    assert.ok(![r0, r1, r2].includes(r3));

    await sleep(REUSE_INTERVAL_SECONDS * 1000 + 300);
    const reused = await replay(r1);
    assert.equal(reused.error.name, 'AuthApiError');
    assert.equal(reused.error.status, 400);
    assert.equal(reused.error.code, 'refresh_token_already_used');
    assert.equal(reused.error.message, 'Invalid Refresh Token: Already Used');

    // Reuse detection ends the session: none of its tokens work any more.
    for (const token of [r2, r3]) {
      const dead = await replay(token);
      assert.equal(dead.error.code, 'refresh_token_not_found');
    }
    const user = await rawAuth(server, '/user', {
      method: 'GET', headers: { Authorization: `Bearer ${second.data.session.access_token}` },
    });
    assert.equal(user.status, 403);
    assert.equal(user.json.code, 'session_not_found');
  });

  test('getUser returns the user and rejects bad bearers', async () => {
    const { email, password, user } = await signUpUser(server);
    const { client, storage } = await signedInClient(server, email, password);
    const { data, error } = await client.getUser();
    assert.equal(error, null);
    assert.equal(data.user.id, user.id);
    assert.equal(data.user.email, email);
    assert.ok(data.user.last_sign_in_at);

    const cases = [
      { authorization: undefined, status: 401, code: 'no_authorization' },
      { authorization: 'Bearer not-a-jwt', status: 403, code: 'bad_jwt' },
      { authorization: `Bearer ${server.anonKey}`, status: 403, code: 'bad_jwt' },
      { authorization: `Bearer ${stored(storage).access_token.slice(0, -2)}xx`, status: 403, code: 'bad_jwt' },
    ];
    for (const c of cases) {
      const answer = await rawAuth(server, '/user', {
        method: 'GET', headers: c.authorization ? { Authorization: c.authorization } : {},
      });
      assert.equal(answer.status, c.status, String(c.authorization).slice(0, 30));
      assert.equal(answer.json.code, c.code, String(c.authorization).slice(0, 30));
    }
  });

  test('sign-out scopes end the right sessions', async () => {
    const { email, password } = await signUpUser(server);
    const a = await signedInClient(server, email, password);
    const b = await signedInClient(server, email, password);
    const c = await signedInClient(server, email, password);
    const aSession = stored(a.storage);

    assert.deepEqual(await a.client.signOut({ scope: 'local' }), { error: null });
    await settle();
    assert.equal(a.events.at(-1).event, 'SIGNED_OUT');
    assert.equal(stored(a.storage), null);
    const aReplay = await makeClient(server).client.refreshSession({ refresh_token: aSession.refresh_token });
    assert.equal(aReplay.error.code, 'refresh_token_not_found');
    const aUser = await rawAuth(server, '/user', { method: 'GET', headers: { Authorization: `Bearer ${aSession.access_token}` } });
    assert.equal(aUser.status, 403);
    assert.equal(aUser.json.code, 'session_not_found');
    assert.equal((await b.client.refreshSession()).error, null, 'a local sign-out leaves other sessions alone');

    const cSession = stored(c.storage);
    const bEvents = b.events.length;
    assert.deepEqual(await b.client.signOut({ scope: 'others' }), { error: null });
    await settle();
    assert.equal(b.events.length, bEvents, 'scope others changes nothing locally');
    assert.ok(stored(b.storage));
    const cReplay = await makeClient(server).client.refreshSession({ refresh_token: cSession.refresh_token });
    assert.equal(cReplay.error.code, 'refresh_token_not_found');

    const bSession = stored(b.storage);
    const badScope = await rawAuth(server, '/logout?scope=everyone', { headers: { Authorization: `Bearer ${bSession.access_token}` } });
    assert.equal(badScope.status, 400);
    assert.equal(badScope.json.code, 'validation_failed');

    const globalOut = await rawAuth(server, '/logout', { headers: { Authorization: `Bearer ${bSession.access_token}` } });
    assert.equal(globalOut.status, 204);
    assert.equal(globalOut.text, '');
    const bReplay = await makeClient(server).client.refreshSession({ refresh_token: bSession.refresh_token });
    assert.equal(bReplay.error.code, 'refresh_token_not_found');
    const bUser = await b.client.getUser();
    assert.equal(bUser.error.name, 'AuthSessionMissingError', 'session_not_found becomes a missing session');
    await settle();
    assert.equal(b.events.at(-1).event, 'SIGNED_OUT');
  });

  test('Google sign-in through the consent page ends in a one-shot PKCE code', async () => {
    const { client, storage, events } = makeClient(server, { flowType: 'pkce' });
    const { data, error } = await client.signInWithOAuth({
      provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true },
    });
    assert.equal(error, null);
    const url = new URL(data.url);
    assert.equal(url.origin + url.pathname, `${server.authUrl}/authorize`);
    assert.equal(url.searchParams.get('provider'), 'google');
    assert.equal(url.searchParams.get('redirect_to'), REDIRECT);
    assert.equal(url.searchParams.get('code_challenge_method'), 's256');
    const verifier = JSON.parse(storage.getItem(`${STORAGE_KEY}-code-verifier`));
    assert.equal(url.searchParams.get('code_challenge'), createHash('sha256').update(verifier).digest('base64url'));

    const page = await fetch(data.url, { redirect: 'manual' });
    assert.equal(page.status, 200);
    assert.match(page.headers.get('content-type'), /^text\/html/);
    const html = await page.text();
    assert.match(html, /<input type="email"[^>]*name="email"/);
    assert.match(html, />Continue<\/button>/);
    const state = html.match(/name="state" value="([^"]+)"/)[1];

    const submit = (fields) => fetch(`${server.authUrl}/callback`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams(fields).toString(),
      redirect: 'manual',
    });
    const invalid = await submit({ state, email: 'not an address', action: 'continue' });
    assert.equal(invalid.status, 400);
    assert.match(await invalid.text(), /Enter a valid e-mail address/);

    const email = uniqueEmail('google');
    const approved = await submit({ state, email, action: 'continue' });
    assert.equal(approved.status, 302);
    const location = new URL(approved.headers.get('location'));
    assert.equal(location.origin + location.pathname, REDIRECT);
    const code = location.searchParams.get('code');
    assert.match(code, /^[0-9a-f-]{36}$/);
    assert.equal(location.hash, '');
    assert.equal((await submit({ state, email, action: 'continue' })).status, 400, 'the consent cannot be replayed');

    const exchanged = await client.exchangeCodeForSession(code);
    assert.equal(exchanged.error, null);
    assert.equal(exchanged.data.user.email, email);
    assert.deepEqual(exchanged.data.user.app_metadata, { provider: 'google', providers: ['google'] });
    assert.ok(exchanged.data.session.provider_token);
    assert.equal(decodeJwt(exchanged.data.session.access_token).payload.amr[0].method, 'oauth');
    await settle();
    assert.equal(events.at(-1).event, 'SIGNED_IN');
    assert.equal(storage.getItem(`${STORAGE_KEY}-code-verifier`), null);

    // Put the verifier back so the client really sends the second exchange.
    storage.setItem(`${STORAGE_KEY}-code-verifier`, JSON.stringify(verifier));
    const second = await client.exchangeCodeForSession(code);
    assert.equal(second.error.status, 404);
    assert.equal(second.error.code, 'flow_state_not_found');
  });

  test('a wrong verifier is refused without spending the code; cancel redirects with an error', async () => {
    const { client, storage } = makeClient(server, { flowType: 'pkce' });
    const { data } = await client.signInWithOAuth({
      provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true },
    });
    const verifier = JSON.parse(storage.getItem(`${STORAGE_KEY}-code-verifier`));
    const html = await (await fetch(data.url)).text();
    const state = html.match(/name="state" value="([^"]+)"/)[1];
    const approved = await fetch(`${server.authUrl}/callback`, {
      method: 'POST', body: new URLSearchParams({ state, email: uniqueEmail('google') }), redirect: 'manual',
    });
    const code = new URL(approved.headers.get('location')).searchParams.get('code');

    storage.setItem(`${STORAGE_KEY}-code-verifier`, JSON.stringify(randomBytes(56).toString('hex')));
    const wrong = await client.exchangeCodeForSession(code);
    assert.equal(wrong.error.status, 400);
    assert.equal(wrong.error.code, 'bad_code_verifier');
    storage.setItem(`${STORAGE_KEY}-code-verifier`, JSON.stringify(verifier));
    const right = await client.exchangeCodeForSession(code);
    assert.equal(right.error, null);

    const again = await client.signInWithOAuth({ provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true } });
    const cancelState = (await (await fetch(again.data.url)).text()).match(/name="state" value="([^"]+)"/)[1];
    const cancelled = await fetch(`${server.authUrl}/callback`, {
      method: 'POST', body: new URLSearchParams({ state: cancelState, action: 'cancel' }), redirect: 'manual',
    });
    assert.equal(cancelled.status, 302);
    const target = new URL(cancelled.headers.get('location'));
    assert.equal(target.searchParams.get('error'), 'access_denied');
    assert.equal(target.searchParams.get('code'), null);
  });

  test('the consent page never opens an account that has a password', async () => {
    const { email, password } = await signUpUser(server);
    const { client } = makeClient(server, { flowType: 'pkce' });
    const { data } = await client.signInWithOAuth({ provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true } });
    const state = (await (await fetch(data.url)).text()).match(/name="state" value="([^"]+)"/)[1];
    const submit = (fields) => fetch(`${server.authUrl}/callback`, {
      method: 'POST', body: new URLSearchParams(fields), redirect: 'manual',
    });

    const refused = await submit({ state, email: email.toUpperCase(), action: 'continue' });
    assert.equal(refused.status, 400, 'typing the address of a password account is not enough');
    assert.equal(refused.headers.get('location'), null);
    assert.match(await refused.text(), /signs in with a password/);
    const signIn = await makeClient(server).client.signInWithPassword({ email, password });
    assert.equal(signIn.error, null, 'the account itself is untouched');
    assert.deepEqual(signIn.data.user.app_metadata.providers, ['email']);

    // The same sign-in can still go on with another address.
    const other = uniqueEmail('google');
    const approved = await submit({ state, email: other, action: 'continue' });
    assert.equal(approved.status, 302);
    const exchanged = await client.exchangeCodeForSession(new URL(approved.headers.get('location')).searchParams.get('code'));
    assert.equal(exchanged.error, null);
    assert.equal(exchanged.data.user.email, other);
  });

  test('CORS headers are on the JSON routes only, not on the consent page', async () => {
    const origin = { Origin: 'http://page.example' };
    const json = await fetch(`${server.authUrl}/settings`, { headers: { apikey: server.anonKey, ...origin } });
    assert.equal(json.headers.get('access-control-allow-origin'), '*');
    const preflight = await fetch(`${server.authUrl}/token?grant_type=password`, { method: 'OPTIONS', headers: origin });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get('access-control-allow-origin'), '*');
    const api = await fetch(`${server.apiUrl}/ai/chat`, { method: 'POST', headers: origin, body: '{}' });
    assert.equal(api.headers.get('access-control-allow-origin'), '*');

    const page = await fetch(`${server.authUrl}/authorize?provider=google&redirect_to=${encodeURIComponent(REDIRECT)}`, { headers: origin });
    assert.equal(page.status, 200);
    assert.equal(page.headers.get('access-control-allow-origin'), null);
    const state = (await page.text()).match(/name="state" value="([^"]+)"/)[1];
    const consent = await fetch(`${server.authUrl}/callback`, {
      method: 'POST', headers: origin, body: new URLSearchParams({ state, action: 'cancel' }), redirect: 'manual',
    });
    assert.equal(consent.status, 302);
    assert.equal(consent.headers.get('access-control-allow-origin'), null);
    const consentPreflight = await fetch(`${server.authUrl}/callback`, { method: 'OPTIONS', headers: origin });
    assert.equal(consentPreflight.headers.get('access-control-allow-origin'), null);
    assert.notEqual(consentPreflight.status, 204);
  });

  test('/authorize validates the provider, the PKCE pair and the redirect target', async () => {
    const challenge = createHash('sha256').update('v'.repeat(60)).digest('base64url');
    const cases = [
      { query: { provider: 'github' }, status: 400 },
      { query: { provider: 'google', code_challenge: challenge }, status: 400 },
      { query: { provider: 'google', code_challenge: 'short', code_challenge_method: 's256' }, status: 400 },
      { query: { provider: 'google', code_challenge: challenge, code_challenge_method: 'rot13' }, status: 400 },
    ];
    for (const c of cases) {
      const answer = await fetch(`${server.authUrl}/authorize?${new URLSearchParams(c.query)}`, {
        headers: { 'X-Supabase-Api-Version': '2024-01-01' },
      });
      assert.equal(answer.status, c.status, JSON.stringify(c.query));
      assert.equal((await answer.json()).code, 'validation_failed');
    }
  });

  test('a late onAuthStateChange subscriber gets exactly one INITIAL_SESSION with the session', async () => {
    const { email, password } = await signUpUser(server);
    const { client, storage } = await signedInClient(server, email, password);
    await sleep(100);
    const late = [];
    const { data } = client.onAuthStateChange((event, session) => { late.push({ event, session }); });
    await sleep(200);
    data.subscription.unsubscribe();
    assert.deepEqual(late.map((e) => e.event), ['INITIAL_SESSION']);
    assert.equal(late[0].session.access_token, stored(storage).access_token);
    assert.equal(late[0].session.user.email, email);

    // A new client over the same storage restores the session as the browser does after a restart.
    const restarted = makeClient(server, { storage });
    await settle();
    const { data: current } = await restarted.client.getSession();
    assert.equal(current.session.refresh_token, stored(storage).refresh_token);
    const again = [];
    restarted.client.onAuthStateChange((event, session) => { again.push({ event, session }); });
    await settle();
    assert.deepEqual(again.map((e) => e.event), ['INITIAL_SESSION']);
    assert.ok(again[0].session);
  });
});

describe('with --oauth-auto-approve', () => {
  let server;
  before(async () => { server = await startDevServer(['--oauth-auto-approve']); });
  after(async () => { await server.stop(); });

  test('PKCE: /authorize redirects straight back with a code for the login_hint account', async () => {
    const { client } = makeClient(server, { flowType: 'pkce' });
    const email = uniqueEmail('hinted');
    const { data } = await client.signInWithOAuth({
      provider: 'google',
      options: { redirectTo: REDIRECT, skipBrowserRedirect: true, queryParams: { login_hint: email } },
    });
    const answer = await fetch(data.url, { redirect: 'manual' });
    assert.equal(answer.status, 302);
    const code = new URL(answer.headers.get('location')).searchParams.get('code');
    const exchanged = await client.exchangeCodeForSession(code);
    assert.equal(exchanged.error, null);
    assert.equal(exchanged.data.user.email, email);
  });

  test('a login_hint naming a password account is refused, not signed in', async () => {
    const { email } = await signUpUser(server);
    const { client } = makeClient(server, { flowType: 'pkce' });
    const { data } = await client.signInWithOAuth({
      provider: 'google',
      options: { redirectTo: REDIRECT, skipBrowserRedirect: true, queryParams: { login_hint: email } },
    });
    const answer = await fetch(data.url, { redirect: 'manual' });
    assert.equal(answer.status, 302);
    const location = new URL(answer.headers.get('location'));
    assert.equal(location.searchParams.get('code'), null);
    assert.equal(location.searchParams.get('error'), 'access_denied');
  });

  test('implicit: the tokens arrive in the fragment and make a working session', async () => {
    const { client, events } = makeClient(server, { flowType: 'implicit' });
    const { data } = await client.signInWithOAuth({ provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true } });
    assert.equal(new URL(data.url).searchParams.get('code_challenge'), null);
    const answer = await fetch(data.url, { redirect: 'manual' });
    assert.equal(answer.status, 302);
    const location = answer.headers.get('location');
    assert.ok(location.startsWith(`${REDIRECT}#`));
    const fragment = new URLSearchParams(location.split('#')[1]);
    assert.deepEqual([...fragment.keys()],
      ['access_token', 'expires_at', 'expires_in', 'provider_token', 'refresh_token', 'sb', 'token_type']);
    assert.equal(fragment.get('token_type'), 'bearer');
    assert.equal(fragment.get('expires_in'), '3600');
    const { data: set, error } = await client.setSession({
      access_token: fragment.get('access_token'), refresh_token: fragment.get('refresh_token'),
    });
    assert.equal(error, null);
    assert.equal(set.user.email, 'google-user@example.test');
    await settle();
    assert.equal(events.at(-1).event, 'SIGNED_IN');
  });

  test('a redirect target off the loopback falls back to the site URL', async () => {
    const answer = await fetch(`${server.authUrl}/authorize?provider=google&redirect_to=${encodeURIComponent('https://evil.example/cb')}`, { redirect: 'manual' });
    assert.equal(answer.status, 302);
    assert.ok(answer.headers.get('location').startsWith('http://127.0.0.1:3000#access_token='));
  });
});

describe('with --require-email-confirmation and a short token lifetime', () => {
  let server;
  before(async () => { server = await startDevServer(['--require-email-confirmation', '--access-token-ttl', '1']); });
  after(async () => { await server.stop(); });

  test('sign-up returns a bare user and sign-in reports the unconfirmed address', async () => {
    const { client, storage, events } = makeClient(server);
    const email = uniqueEmail('unconfirmed');
    const { data, error } = await client.signUp({ email, password: 'correct-horse', options: { data: { display_name: 'Bo' } } });
    assert.equal(error, null);
    assert.equal(data.session, null);
    assert.equal(data.user.email, email);
    assert.ok(data.user.confirmation_sent_at);
    assert.equal(data.user.email_confirmed_at, undefined);
    await settle();
    assert.deepEqual(events.map((e) => e.event), ['INITIAL_SESSION']);
    assert.equal(stored(storage), null);

    const signIn = await client.signInWithPassword({ email, password: 'correct-horse' });
    assert.equal(signIn.error.status, 400);
    assert.equal(signIn.error.code, 'email_not_confirmed');
    const wrong = await client.signInWithPassword({ email, password: 'wrong-horse' });
    assert.equal(wrong.error.code, 'invalid_credentials', 'the state of the address is only revealed to its owner');

    const resend = await client.signUp({ email, password: 'correct-horse' });
    assert.equal(resend.error.status, 429);
    assert.equal(resend.error.code, 'over_email_send_rate_limit');
  });

  test('an expired access token is refused as bad_jwt', async () => {
    const { client: oauth } = makeClient(server, { flowType: 'implicit' });
    const { data } = await oauth.signInWithOAuth({ provider: 'google', options: { redirectTo: REDIRECT, skipBrowserRedirect: true } });
    const html = await (await fetch(data.url)).text();
    const state = html.match(/name="state" value="([^"]+)"/)[1];
    const answer = await fetch(`${server.authUrl}/callback`, {
      method: 'POST', body: new URLSearchParams({ state, email: uniqueEmail('short') }), redirect: 'manual',
    });
    const fragment = new URLSearchParams(answer.headers.get('location').split('#')[1]);
    assert.equal(fragment.get('expires_in'), '1');
    await sleep(2100);
    const { data: user, error } = await oauth.getUser(fragment.get('access_token'));
    assert.equal(user.user, null);
    assert.equal(error.status, 403);
    assert.equal(error.code, 'bad_jwt');
    assert.match(error.message, /token is expired/);
  });
});
