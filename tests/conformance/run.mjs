// CTest entry point: refuses to run without the installed client, then runs every *.test.mjs here.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', '@supabase', 'auth-js', 'package.json'))) {
  console.error(`conformance: ${join(here, 'node_modules')} is missing; run "npm ci --prefix ${here}" first`);
  process.exit(1);
}
if (!process.env.NUVRELA_DEVSERVER || !existsSync(process.env.NUVRELA_DEVSERVER)) {
  console.error('conformance: NUVRELA_DEVSERVER must name a built nuvrela-devserver executable');
  process.exit(1);
}
const only = process.argv.slice(2);
const files = readdirSync(here)
  .filter((name) => name.endsWith('.test.mjs'))
  .filter((name) => only.length === 0 || only.includes(name))
  .sort()
  .map((name) => join(here, name));
const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], { stdio: 'inherit' });
process.exit(result.status ?? 1);
