// The real program, started as a user or the settings module would start it, on a private
// session bus with empty XDG directories, driven by the official SDK client.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
    Sandbox,
    binDir,
    binary,
    defaultTimeout,
    freePort,
    listAllTools,
    missingBinaries,
    sourceDir,
    waitForPort,
} from './lib/harness.mjs';

const skip = missingBinaries('corvelmcpprotocol');
// Each test's own limit; a limit on the describe would bound the whole group.
const timeout = 3 * defaultTimeout;
const busName = 'org.veltra.corvelmcpprotocol';

function assertServerIdentity(client) {
    assert.deepEqual(
        { name: client.getServerVersion()?.name, version: client.getServerVersion()?.version },
        { name: 'corvel_mcp_protocol', version: '1.0' },
    );
    assert.equal(client.getInstructions(), 'Manage information from Corvel');
}

describe('corvelmcpprotocol', { skip }, () => {
    test('serves MCP at the --url of its command line and owns its bus name', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        assertServerIdentity(client);
        assert.ok(client.getServerCapabilities()?.tools, 'the tools capability is announced');
        assert.equal(await sandbox.nameHasOwner(busName), true);
    });

    test('tools/list describes every tool completely', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const { tools } = await listAllTools(client);
        const names = tools.map((tool) => tool.name);
        assert.equal(new Set(names).size, names.length, `no tool twice: ${names}`);
        for (const tool of tools) {
            assert.match(tool.name, /^[a-z]+(_[a-z]+)+$/, 'tool names are lower case with underscores');
            assert.equal(typeof tool.description, 'string', tool.name);
            assert.notEqual(tool.description.trim(), '', `${tool.name} has a description`);
            assert.equal(tool.inputSchema?.type, 'object', `${tool.name} takes an object`);
            assert.equal(typeof tool.annotations, 'object', `${tool.name} has annotations`);
            assert.notEqual(tool.annotations, null, `${tool.name} has annotations`);
        }
    });

    test('without --url it serves the URL of its configuration when enabled', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const port = await freePort();
        const url = `http://127.0.0.1:${port}/mcp`;
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { Enabled: 'true' }, McpServer: { ServerUrl: url } });
        const server = await sandbox.startServer({ args: [], port });
        const client = await sandbox.connect(url);
        assertServerIdentity(client);
        assert.ok(server.running);
    });

    test('reload moves the server to a new URL, and ends it once disabled', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const writeConfig = (enabled, url) =>
            sandbox.writeConfig('corvelmcpprotocolrc', {
                General: { Enabled: String(enabled) },
                McpServer: { ServerUrl: url },
            });
        const reload = () => sandbox.dbusCall(busName, '/', `${busName}.reload`);

        const firstPort = await freePort();
        writeConfig(true, `http://127.0.0.1:${firstPort}/mcp`);
        const server = await sandbox.startServer({ args: [], port: firstPort });
        await listAllTools(await sandbox.connect(server.url));

        const secondPort = await freePort();
        const secondUrl = `http://127.0.0.1:${secondPort}/mcp`;
        writeConfig(true, secondUrl);
        await reload();
        await waitForPort(secondPort, { proc: server });
        assertServerIdentity(await sandbox.connect(secondUrl));
        await assert.rejects(waitForPort(firstPort, { timeout: 200 }), /timed out/, 'the old URL is closed');

        // A normal exit, so the sanitizers also look for leaks of the whole run.
        writeConfig(false, secondUrl);
        await reload();
        assert.deepEqual(await server.waitForExit(), { code: 0, signal: null }, server.describe());
    });

    for (const [name, mcpServer] of [
        ['the file unchanged', (url) => ({ ServerUrl: url })],
        ['only AllowedOrigins changed', (url) => ({ ServerUrl: url, AllowedOrigins: 'https://client.example' })],
    ]) {
        test(`a reload with ${name} keeps the session of a connected client`, { timeout }, async (t) => {
            const sandbox = await Sandbox.create(t);
            const port = await freePort();
            const url = `http://127.0.0.1:${port}/mcp`;
            const writeConfig = (group) =>
                sandbox.writeConfig('corvelmcpprotocolrc', { General: { Enabled: 'true' }, McpServer: group });
            writeConfig({ ServerUrl: url });
            const server = await sandbox.startServer({ args: [], port });
            const client = await sandbox.connect(url);
            const sessionId = client.transport.sessionId;
            const before = await client.callTool({ name: 'calendar_list', arguments: {} });
            assert.notEqual(before.isError, true, JSON.stringify(before));

            writeConfig(mcpServer(url));
            await sandbox.dbusCall(busName, '/', `${busName}.reload`);
            // The restart is complete once the server says again that it listens.
            await server.waitForOutput(/MCP server listening on[\s\S]*MCP server listening on/, { stream: 'stderr' });
            const after = await client.callTool({ name: 'calendar_list', arguments: {} });
            assert.deepEqual(after, before, server.describe());
            assert.equal(client.transport.sessionId, sessionId, 'the same session goes on');
        });
    }

    test('the D-Bus service file starts the program, which serves its configured URL', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const serviceFile = readFileSync(join(sourceDir, 'data', `${busName}.service.in`), 'utf8').replaceAll(
            '@CORVEL_INSTALL_FULL_BINDIR@',
            binDir,
        );
        assert.match(serviceFile, new RegExp(`^Name=${busName.replaceAll('.', '\\.')}$`, 'm'));
        await sandbox.addDBusServiceFile(`${busName}.service`, serviceFile);
        const port = await freePort();
        const url = `http://127.0.0.1:${port}/mcp`;
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { Enabled: 'true' }, McpServer: { ServerUrl: url } });

        const reply = await sandbox.dbusCall(
            'org.freedesktop.DBus',
            '/org/freedesktop/DBus',
            'org.freedesktop.DBus.StartServiceByName',
            `string:${busName}`,
            'uint32:0',
        );
        assert.match(reply, /uint32 1\b/, 'started by activation');
        await waitForPort(port, { proc: sandbox.bus });
        assertServerIdentity(await sandbox.connect(url));
    });

    for (const [name, config] of [
        ['no configuration file', null],
        ['Enabled=false', { General: { Enabled: 'false' } }],
    ]) {
        test(`without --url and with ${name} it exits at once with status 0`, { timeout }, async (t) => {
            const sandbox = await Sandbox.create(t);
            if (config) {
                sandbox.writeConfig('corvelmcpprotocolrc', config);
            }
            const program = sandbox.spawn(binary('corvelmcpprotocol'), [], { name: 'corvelmcpprotocol' });
            const exit = await program.waitForExit();
            assert.deepEqual(exit, { code: 0, signal: null }, program.describe());
        });
    }

    // Each of the four calls opens the new store on a store thread of its own, all at once;
    // three sessions send them together, so that the threads meet on the new file.
    test('first calls of three sessions on an empty data folder all succeed', { timeout: 3 * timeout }, async () => {
        const expected = [
            ['calendar_list', {}, /^Personal Calendar \(id: \d+\)/m],
            ['contact_list_address_books', {}, /^Personal Contacts \(id: \d+\)/m],
            ['mail_search', { query: 'report' }, /^No mail found for "report"$/],
            ['contact_search', { query: 'ann' }, /^No contact found for "ann"$/],
        ];
        for (let round = 0; round < 10; ++round) {
            const sandbox = await Sandbox.create();
            try {
                const server = await sandbox.startServer();
                const clients = await Promise.all([1, 2, 3].map(() => sandbox.connect(server.url)));
                const calls = clients.flatMap((client) =>
                    expected.map(([name, args]) => client.callTool({ name, arguments: args })),
                );
                // Every answer is in before any is judged: the sandbox closes nothing still waiting.
                const answers = await Promise.allSettled(calls);
                answers.forEach((answer, i) => {
                    const [name, , pattern] = expected[i % expected.length];
                    assert.equal(answer.status, 'fulfilled', `round ${round}, ${name}: ${answer.reason}`);
                    const text = answer.value.content?.[0]?.text;
                    assert.equal(answer.value.isError ?? false, false, `round ${round}, ${name}: ${text}`);
                    assert.match(text, pattern, `round ${round}, ${name}`);
                });
            } finally {
                await sandbox.close();
            }
        }
    });

    test('a second instance in the same session starts no second server', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const first = await sandbox.startServer();
        const secondPort = await freePort();
        const second = sandbox.spawn(binary('corvelmcpprotocol'), ['--url', `http://127.0.0.1:${secondPort}/mcp`], {
            name: 'second corvelmcpprotocol',
        });
        await second.waitForExit();
        await assert.rejects(waitForPort(secondPort, { timeout: 200 }), /timed out/);
        const client = await sandbox.connect(first.url);
        assertServerIdentity(client);
    });
    test('--generate-token makes the server ask every client for the token', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const generator = sandbox.spawn(binary('corvelmcpprotocol'), ['--generate-token'], {
            name: 'corvelmcpprotocol --generate-token',
        });
        assert.deepEqual(await generator.waitForExit(), { code: 0, signal: null }, generator.describe());
        const tokenFile = generator.stdout.trim();
        assert.equal(statSync(tokenFile).mode & 0o777, 0o600, 'the token file is the user\'s alone');
        const token = readFileSync(tokenFile, 'utf8').trim();
        assert.match(token, /^[A-Za-z0-9_-]{43}$/);
        assert.ok(!generator.stdout.includes(token) && !generator.stderr.includes(token), 'the token is not printed');
        const configFile = join(sandbox.dirs.config, 'corvelmcpprotocolrc');
        assert.equal(statSync(configFile).mode & 0o077, 0, 'the configuration holding it is private');

        const server = await sandbox.startServer();
        await assert.rejects(sandbox.connect(server.url), /401|Unauthorized/);
        await assert.rejects(
            sandbox.connect(server.url, {
                transportOptions: { requestInit: { headers: { Authorization: `Bearer ${token.slice(1)}x` } } },
            }),
            /401|Unauthorized/,
        );
        const client = await sandbox.connect(server.url, {
            transportOptions: { requestInit: { headers: { Authorization: `Bearer ${token}` } } },
        });
        assertServerIdentity(client);
        const { tools } = await client.listTools();
        assert.ok(tools.length > 0);
        assert.ok(!server.stderr.includes(token) && !server.stdout.includes(token), 'the token is not logged');
    });
});
