// Starts nuvrela-devserver on a free loopback port with a throw-away data folder
// and reads the three start-up lines it prints.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export function devServerPath() {
  const path = process.env.NUVRELA_DEVSERVER;
  if (!path) throw new Error('NUVRELA_DEVSERVER must name the nuvrela-devserver executable');
  return path;
}

// On Linux the server is started through setpriv (util-linux), which asks the
// kernel to send it SIGTERM when this process dies: a test run that crashes or
// is killed on a time-out leaves no server behind.
function tiedToThisProcess(program, args) {
  if (process.platform === 'linux' && existsSync('/usr/bin/setpriv'))
    return ['/usr/bin/setpriv', ['--pdeathsig', 'TERM', '--', program, ...args]];
  return [program, args];
}

export async function startDevServer(args = [], env = {}) {
  const dataDir = await mkdtemp(join(tmpdir(), 'nuvrela-devserver-'));
  const [program, programArgs] = tiedToThisProcess(devServerPath(), ['--port', '0', '--data', dataDir, ...args]);
  const child = spawn(program, programArgs, {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));

  const lines = {};
  const ready = new Promise((resolve, reject) => {
    const reader = createInterface({ input: child.stdout });
    reader.on('line', (line) => {
      const space = line.indexOf(' ');
      if (space > 0) lines[line.slice(0, space)] = line.slice(space + 1);
      if (lines['auth-url'] && lines['api-url'] && lines['anon-key']) resolve();
    });
    exited.then(({ code }) => reject(new Error(`nuvrela-devserver exited early (${code}): ${stderr}`)));
    setTimeout(() => reject(new Error(`nuvrela-devserver did not start in time: ${stderr}`)), 15000).unref();
  });
  try {
    await ready;
  } catch (error) {
    child.kill('SIGKILL');
    await rm(dataDir, { recursive: true, force: true });
    throw error;
  }

  return {
    authUrl: lines['auth-url'],
    apiUrl: lines['api-url'],
    anonKey: lines['anon-key'],
    dataDir,
    get stderr() { return stderr; },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const result = await exited;
      await rm(dataDir, { recursive: true, force: true });
      return result;
    },
  };
}

export function memoryStorage() {
  const map = new Map();
  return {
    map,
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => { map.set(key, value); },
    removeItem: (key) => { map.delete(key); },
  };
}

export function decodeJwt(token) {
  const [header, payload] = token.split('.');
  return {
    header: JSON.parse(Buffer.from(header, 'base64url').toString('utf8')),
    payload: JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')),
  };
}

let counter = 0;
export function uniqueEmail(prefix = 'user') {
  counter += 1;
  return `${prefix}-${process.pid}-${Date.now()}-${counter}@example.test`;
}
