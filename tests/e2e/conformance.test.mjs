// The official MCP conformance suite (@modelcontextprotocol/conformance, pinned in the lock
// file) against the real server: every server scenario of its default suite. Scenarios the
// server fails on purpose are listed, with the reason, in conformance-expected-failures.yml;
// any other failure fails this test, and so does a listed scenario that passes.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Sandbox, defaultTimeout, missingBinaries } from './lib/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const cli = join(dirname(require.resolve('@modelcontextprotocol/conformance/package.json')), 'dist', 'index.js');
const expectedFailures = join(here, 'conformance-expected-failures.yml');
const skip = missingBinaries('corvelmcpprotocol');

function run(command, args, { cwd }) {
    return new Promise((resolve, reject) => {
        const child = spawn(command, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
        let output = '';
        child.stdout.on('data', (chunk) => (output += chunk));
        child.stderr.on('data', (chunk) => (output += chunk));
        child.on('error', reject);
        child.on('close', (code, signal) => resolve({ code, signal, output }));
    });
}

describe('conformance suite', { skip }, () => {
    test('every server scenario passes or fails as listed', { timeout: 40 * defaultTimeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const result = await run(
            process.execPath,
            [cli, 'server', '--url', server.url, '--expected-failures', expectedFailures],
            { cwd: sandbox.root },
        );
        const summary = result.output.slice(result.output.lastIndexOf('=== SUMMARY ==='));
        assert.equal(result.code, 0, `conformance run failed:\n${summary || result.output.slice(-4000)}`);
        // The run really happened: the scenarios this server must pass are in the summary.
        for (const scenario of ['server-initialize', 'ping', 'tools-list', 'dns-rebinding-protection']) {
            assert.match(summary, new RegExp(`✓ ${scenario}:`), `${scenario} passed`);
        }
    });
});
