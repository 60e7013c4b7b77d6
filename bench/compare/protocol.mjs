// The time a server adds to the SDK client's own floor for one tools/call, ours beside the
// reference TypeScript server: corvelmcpprotocol's contact_list_address_books on the
// sandbox's private bus and store, the reference server's echo tool, and the fixed-reply
// server of bench/roundtrip (the least a Streamable HTTP server can do), called in turn by
// one SDK client each so that all three see the same machine and load. Prints median and
// p95 per server, what each adds to the floor, their ratio, and our server's resident memory.
//
//   CORVEL_BUILD_DIR=build-rel node protocol.mjs [--calls N] [--warmup W]
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Sandbox, missingBinaries } from '../../tests/e2e/lib/harness.mjs';
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const calls = option('calls', 2000);
const warmup = option('warmup', 200);

function freePort() {
    return new Promise((resolvePort, reject) => {
        const probe = createServer();
        probe.once('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolvePort(port));
        });
    });
}

// Starts a child and resolves once `ready` matches a line of its output (stdout or stderr).
function startChild(command, args, env, ready) {
    const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolveStart, reject) => {
        let out = '';
        const timer = setTimeout(() => reject(new Error(`${args.join(' ')} did not come up`)), 30000);
        child.once('exit', (code) => reject(new Error(`${args.join(' ')} exited with ${code} before it listened`)));
        const onData = (chunk) => {
            out += chunk;
            const match = out.match(ready);
            if (match) {
                clearTimeout(timer);
                child.removeAllListeners('exit');
                resolveStart({ child, match });
            }
        };
        for (const stream of [child.stdout, child.stderr]) {
            stream.setEncoding('utf8');
            stream.on('data', onData);
        }
    });
}

function stop(child) {
    return new Promise((done) => {
        if (child.exitCode !== null || child.signalCode !== null) {
            done();
            return;
        }
        child.once('exit', done);
        child.kill('SIGTERM');
    });
}

function stats(values) {
    const sorted = Float64Array.from(values).sort();
    const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
    return { median: at(0.5), p95: at(0.95) };
}

function rss(pid, field) {
    const match = readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB$`, 'm'));
    return match ? Number(match[1]) / 1024 : NaN;
}

const missing = missingBinaries('corvelmcpprotocol');
if (missing) {
    console.error(missing);
    process.exit(1);
}
const everything = join(here, 'node_modules', '@modelcontextprotocol', 'server-everything', 'dist', 'index.js');

const children = [];
const sandbox = await Sandbox.create(null);
try {
    const floor = await startChild(
        process.execPath,
        [join(here, '..', 'roundtrip', 'fixed-reply-server.mjs')],
        process.env,
        /^listening (\S+)$/m,
    );
    children.push(floor.child);
    const port = await freePort();
    const reference = await startChild(
        process.execPath,
        [everything, 'streamableHttp'],
        { ...process.env, PORT: String(port) },
        /listening on port/,
    );
    children.push(reference.child);
    const ours = await sandbox.startServer();

    const servers = [
        { label: 'fixed-reply floor, echo', url: floor.match[1], tool: 'echo', args: { text: 'ping' } },
        {
            label: 'reference server, echo',
            url: `http://127.0.0.1:${port}/mcp`,
            tool: 'echo',
            args: { message: 'ping' },
        },
        { label: 'corvelmcpprotocol, contact_list_address_books', url: ours.url, tool: 'contact_list_address_books' },
    ];
    for (const server of servers) {
        server.client = new Client({ name: 'corvel-bench', version: '1.0' });
        await server.client.connect(new StreamableHTTPClientTransport(new URL(server.url)));
        server.times = [];
    }
    const once = async (server) => {
        const begin = process.hrtime.bigint();
        const result = await server.client.callTool({ name: server.tool, arguments: server.args ?? {} });
        const ms = Number(process.hrtime.bigint() - begin) / 1e6;
        if (result.isError || !result.content?.[0]?.text) {
            throw new Error(`${server.label} failed: ${JSON.stringify(result)}`);
        }
        return ms;
    };
    for (let i = 0; i < warmup; i++) {
        for (const server of servers) {
            await once(server);
        }
    }
    for (let i = 0; i < calls; i++) {
        for (const server of servers) {
            server.times.push(await once(server));
        }
    }
    for (const server of servers) {
        server.figures = stats(server.times);
        console.log(
            `${server.label}: median ${server.figures.median.toFixed(3)} ms, p95 ${server.figures.p95.toFixed(3)} ms ` +
                `over ${calls} calls`,
        );
        await server.client.close();
    }
    const [, theirs, mine] = servers.map((server) => server.figures.median - servers[0].figures.median);
    console.log(
        `added to the floor (median): ours ${mine.toFixed(3)} ms, reference ${theirs.toFixed(3)} ms; ` +
            `ours / reference: ${(mine / theirs).toFixed(3)} (goal: 0.05 or below)`,
    );
    console.log(
        `corvelmcpprotocol RSS: ${rss(ours.pid, 'VmRSS').toFixed(1)} MiB now, ${rss(ours.pid, 'VmHWM').toFixed(1)} MiB ` +
            'at its peak (goal: under 30 MB idle)',
    );
} finally {
    for (const child of children) {
        await stop(child);
    }
    await sandbox.close();
}
