// The MCP library's HTTP transport and protocol, driven by the official SDK client through
// mcp-test-server (a small program on the library with the tools echo, slow and error).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
    Sandbox,
    defaultTimeout,
    initializeRequest,
    listAllTools,
    missingBinaries,
    rawRequest,
} from './lib/harness.mjs';
import { McpError } from './lib/sdk.mjs';

const skip = missingBinaries('mcp-test-server');
// Each test's own limit; a limit on the describe would bound the whole group.
const timeout = 3 * defaultTimeout;

async function connected(t, serverOptions = {}) {
    const sandbox = await Sandbox.create(t, { bus: false });
    const server = await sandbox.startTestServer(serverOptions);
    const client = await sandbox.connect(server.url);
    return { sandbox, server, client };
}

describe('mcp-test-server', { skip }, () => {
    test('initialize reports the server, its instructions and the tools capability', { timeout }, async (t) => {
        const { client } = await connected(t);
        assert.deepEqual(client.getServerVersion(), { name: 'mcp-test-server', version: '1.0' });
        assert.equal(client.getInstructions(), 'Test tools.');
        assert.ok(client.getServerCapabilities()?.tools, 'the tools capability is announced');
    });

    // Seven tools: echo, slow, error and echo_1 ... echo_4.
    for (const pageSize of [1, 2, 3, 7, 50]) {
        test(`tools/list with page size ${pageSize} hands out every tool once, in order`, { timeout }, async (t) => {
            const { sandbox, client } = await connected(t, { pageSize, args: ['--extra-tools', '4'] });
            const { tools, pages } = await listAllTools(client);
            const names = tools.map((tool) => tool.name);

            assert.equal(new Set(names).size, names.length, `no tool twice: ${names}`);
            for (const name of ['echo', 'slow', 'error', 'echo_1', 'echo_4']) {
                assert.ok(names.includes(name), `${name} listed: ${names}`);
            }
            assert.equal(pages.length, Math.ceil(names.length / pageSize));
            pages.forEach((page, index) => {
                const last = index === pages.length - 1;
                assert.equal(page.tools.length, last ? names.length - pageSize * index : pageSize);
                assert.equal(page.nextCursor === undefined, last, `only the last page lacks a cursor (page ${index})`);
            });

            // Paging must not change the order: the same list as one page holds.
            const single = await sandbox.startTestServer({ pageSize: 1000, args: ['--extra-tools', '4'] });
            const other = await sandbox.connect(single.url);
            const whole = await other.listTools();
            assert.equal(whole.nextCursor, undefined);
            assert.deepEqual(
                names,
                whole.tools.map((tool) => tool.name),
            );
        });
    }

    test('echo answers its arguments as compact JSON', { timeout }, async (t) => {
        const { client } = await connected(t);
        const cases = [
            {},
            { text: 'plain' },
            { text: 'Grüße, 日本語 "quoted" \\ back\nslash', n: 3, ratio: 0.25, flag: false, none: null },
            { nested: { list: [1, 'two', { three: [3] }], empty: {} }, b: [], a: 'first by name' },
        ];
        for (const args of cases) {
            const result = await client.callTool({ name: 'echo', arguments: args });
            assert.ok(!result.isError, `echo ${JSON.stringify(args)} succeeded`);
            assert.equal(result.content.length, 1);
            assert.equal(result.content[0].type, 'text');
            const text = result.content[0].text;
            assert.deepEqual(JSON.parse(text), args);
            assert.equal(text, JSON.stringify(JSON.parse(text)), `compact: ${text}`);
        }
    });

    test('a tool failure is a result with isError, an unknown tool a protocol error', { timeout }, async (t) => {
        const { client } = await connected(t);
        for (const [args, text] of [
            [{}, 'error requested'],
            [{ message: 'went wrong' }, 'went wrong'],
        ]) {
            const failed = await client.callTool({ name: 'error', arguments: args });
            assert.equal(failed.isError, true);
            assert.deepEqual(failed.content, [{ type: 'text', text }]);
        }

        await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), McpError);
        // Neither outcome disturbs the session.
        const echoed = await client.callTool({ name: 'echo', arguments: { after: 'errors' } });
        assert.deepEqual(JSON.parse(echoed.content[0].text), { after: 'errors' });
    });

    test('a slow call answers after its delay', { timeout }, async (t) => {
        const { client } = await connected(t);
        const slow = await client.callTool({ name: 'slow', arguments: { ms: 50 } });
        assert.deepEqual(slow.content, [{ type: 'text', text: 'slept 50 ms' }]);
        assert.ok(!slow.isError);
    });

    test('a cancelled call is abandoned by the client and dropped by the server', { timeout }, async (t) => {
        const { server, client } = await connected(t);
        const abort = new AbortController();
        // Far longer than the test may take: only the cancellation can end it.
        const pending = client.callTool({ name: 'slow', arguments: { ms: 3600000 } }, undefined, {
            signal: abort.signal,
            timeout,
        });

        // The slow request went out first; once a later call was answered (which also shows
        // that a pending call holds up no other), the server has read it too, so the
        // cancellation cannot overtake it.
        await client.callTool({ name: 'echo', arguments: { barrier: true } });
        abort.abort(new Error('the user gave up'));

        await assert.rejects(pending, /the user gave up|abort/i);
        await server.waitForOutput(/cancelled slow\b/, { stream: 'stderr' });
        assert.ok(server.running, 'the server outlives the cancellation');
        const after = await client.callTool({ name: 'echo', arguments: { still: 'healthy' } });
        assert.deepEqual(JSON.parse(after.content[0].text), { still: 'healthy' });
    });

    test('requests with a foreign Host or Origin are refused with 403', { timeout }, async (t) => {
        const allowed = 'https://client.example';
        const { server } = await connected(t, { args: ['--allow-origin', allowed] });
        const port = server.port;
        const cases = [
            { name: 'loopback host', host: `127.0.0.1:${port}`, status: 200 },
            { name: 'localhost', host: `localhost:${port}`, status: 200 },
            { name: 'loopback origin', host: `127.0.0.1:${port}`, origin: `http://127.0.0.1:${port}`, status: 200 },
            { name: 'localhost origin', host: `localhost:${port}`, origin: `http://localhost:${port}`, status: 200 },
            { name: 'configured origin', host: `127.0.0.1:${port}`, origin: allowed, status: 200 },
            { name: 'foreign host', host: `evil.example:${port}`, status: 403 },
            { name: 'loopback-looking host', host: `127.0.0.1.evil.example:${port}`, status: 403 },
            { name: 'foreign origin', host: `127.0.0.1:${port}`, origin: 'http://evil.example', status: 403 },
            {
                name: 'foreign origin on our port',
                host: `127.0.0.1:${port}`,
                origin: `http://evil.example:${port}`,
                status: 403,
            },
            {
                name: 'configured host, other scheme',
                host: `127.0.0.1:${port}`,
                origin: 'http://client.example',
                status: 403,
            },
            { name: 'opaque origin', host: `127.0.0.1:${port}`, origin: 'null', status: 403 },
        ];
        for (const c of cases) {
            const headers = {
                Host: c.host,
                'Content-Type': 'application/json',
                Accept: 'application/json, text/event-stream',
                ...(c.origin ? { Origin: c.origin } : {}),
            };
            const response = await rawRequest(server.url, { headers, body: initializeRequest() });
            assert.equal(response.status, c.status, `${c.name}: ${response.status} ${response.body}`);
        }
    });
});
