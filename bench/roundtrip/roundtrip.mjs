// Round trip of a trivial tools/call through the official MCP SDK client: mcp-test-server's
// echo tool beside a fixed-reply Node server (the client's own floor), in the same run.
// Prints median and p95 of one client's sequential calls, and the throughput of several
// client processes, with the difference per call.
//
//   node roundtrip.mjs [--build-dir DIR] [--calls N] [--clients K] [--client-calls M] [--warmup W]
import { fork, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { connect, timeCalls } from './client.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? process.argv[index + 1] : fallback;
}
const buildDir = resolve(option('build-dir', process.env.CORVEL_BUILD_DIR || join(here, '..', '..', 'build')));
const calls = Number(option('calls', 2000));
const clients = Number(option('clients', 8));
const clientCalls = Number(option('client-calls', 500));
const warmup = Number(option('warmup', 200));

// Starts a server that prints "listening <url>"; resolves with { url, stop }.
function startServer(command, args) {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolveStart, reject) => {
        let out = '';
        const timer = setTimeout(() => reject(new Error(`${command} printed no "listening <url>"`)), 20000);
        child.on('exit', (code) => reject(new Error(`${command} exited with ${code} before listening`)));
        child.stdout.setEncoding('utf8');
        child.stdout.on('data', (chunk) => {
            out += chunk;
            const match = out.match(/^listening (\S+)$/m);
            if (match) {
                clearTimeout(timer);
                child.stdout.resume();
                resolveStart({
                    url: match[1],
                    stop: () =>
                        new Promise((done) => {
                            child.removeAllListeners('exit');
                            child.once('exit', done);
                            child.kill('SIGTERM');
                        }),
                });
            }
        });
    });
}

function percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function summary(durations) {
    const sorted = Float64Array.from(durations).sort();
    const mean = sorted.reduce((a, b) => a + b, 0) / sorted.length;
    return { median: percentile(sorted, 50), p95: percentile(sorted, 95), mean };
}

// One client per server, calls alternating between them, so that both see the same
// machine, the same warmed-up client code and the same background load.
async function latency(urls) {
    const connected = await Promise.all(urls.map((url) => connect(url)));
    for (const client of connected) {
        await timeCalls(client, warmup);
    }
    const durations = urls.map(() => new Float64Array(calls));
    for (let i = 0; i < calls; i++) {
        for (let j = 0; j < connected.length; j++) {
            [durations[j][i]] = await timeCalls(connected[j], 1);
        }
    }
    await Promise.all(connected.map((client) => client.close()));
    return durations.map(summary);
}

// K client processes, each connected and warmed up before all start together.
async function throughput(url) {
    const workers = Array.from({ length: clients }, () =>
        fork(join(here, 'client.mjs'), [url, String(clientCalls), String(warmup)], { stdio: 'inherit' }),
    );
    const message = (worker, key) =>
        new Promise((resolveMessage, reject) => {
            worker.on('message', (m) => m[key] !== undefined && resolveMessage(m));
            worker.once('exit', (code) => code !== 0 && reject(new Error(`bench client exited with ${code}`)));
        });
    const ready = workers.map((w) => message(w, 'ready'));
    const done = workers.map((w) => message(w, 'elapsed'));
    await Promise.all(ready);
    const start = process.hrtime.bigint();
    for (const worker of workers) {
        worker.send('go');
    }
    await Promise.all(done);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    return (clients * clientCalls) / seconds;
}

const targets = [
    { name: 'node fixed reply (floor)', command: process.execPath, args: [join(here, 'fixed-reply-server.mjs')] },
];
const testServer = join(buildDir, 'bin', 'mcp-test-server');
if (existsSync(testServer)) {
    targets.push({ name: 'mcp-test-server', command: testServer, args: ['--url', 'http://127.0.0.1:0/mcp'] });
} else {
    console.log(`(${testServer} is not built: only the floor was measured)`);
}
const servers = await Promise.all(targets.map((target) => startServer(target.command, target.args)));
let rows;
try {
    const latencies = await latency(servers.map((server) => server.url));
    rows = [];
    for (let i = 0; i < targets.length; i++) {
        rows.push({ name: targets[i].name, ...latencies[i], callsPerSecond: await throughput(servers[i].url) });
    }
} finally {
    await Promise.all(servers.map((server) => server.stop()));
}

const us = (value) => `${value.toFixed(0)} µs`;
const signed = (value) => `${value >= 0 ? '+' : ''}${value.toFixed(0)} µs`;
const table = rows.map((row) => [
    row.name,
    us(row.median),
    us(row.p95),
    us(row.mean),
    `${row.callsPerSecond.toFixed(0)}/s`,
]);
if (rows.length === 2) {
    const [floor, server] = rows;
    table.push([
        'difference per call',
        signed(server.median - floor.median),
        signed(server.p95 - floor.p95),
        signed(server.mean - floor.mean),
        signed(1e6 / server.callsPerSecond - 1e6 / floor.callsPerSecond),
    ]);
}
const header = ['echo tools/call', 'median', 'p95', 'mean', `${clients} clients`];
const widths = header.map((h, i) => Math.max(h.length, ...table.map((r) => r[i].length)));
const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
const sdk = JSON.parse(
    readFileSync(
        join(here, '..', '..', 'tests', 'e2e', 'node_modules', '@modelcontextprotocol', 'sdk', 'package.json'),
        'utf8',
    ),
);
console.log(`MCP SDK client ${sdk.version} on Node ${process.versions.node}`);
console.log(
    `one client: ${calls} sequential calls after ${warmup} warm-up calls; ` +
        `${clients} client processes: ${clientCalls} calls each`,
);
console.log(line(header));
for (const row of table) {
    console.log(line(row));
}
