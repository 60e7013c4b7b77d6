// The account tools end to end through the SDK client: a transport whose password reaches
// the Secret Service (a gnome-keyring-daemon on the private bus) and nothing else, an
// identity that sends through it, and the store's resources with their state.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { Sandbox, defaultTimeout, missingBinaries } from './lib/harness.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvel-notification-peer');
const timeout = 3 * defaultTimeout;

async function call(client, name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.content.length, 1, 'one text result');
    return { text: result.content[0].text, isError: result.isError === true };
}

// Every file under the folder whose bytes hold the text.
function filesHolding(folder, text) {
    const found = [];
    for (const name of readdirSync(folder)) {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) {
            found.push(...filesHolding(path, text));
        } else if (readFileSync(path).includes(text)) {
            found.push(path);
        }
    }
    return found;
}

describe('account tools', { skip, timeout }, () => {
    test('a transport with its password in the Secret Service, and an identity that uses it', async (t) => {
        const sandbox = await Sandbox.create(t);
        await sandbox.startSecretService();
        const peer = await sandbox.startNotificationPeer({ mode: 'accept' });
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const password = 'Sw0rdfish-9471';

        const transport = await call(client, 'mail_create_transport', {
            host: 'smtp.example.org',
            encryption: 'STARTTLS',
            user_name: 'ann',
            password,
        });
        assert.deepEqual(transport, { text: 'Transport "smtp.example.org" created (id 1)', isError: false });

        // Where the README says it is, for every Secret Service client to find.
        const stored = execFileSync(
            'secret-tool',
            ['lookup', 'server', 'org.veltra.corvel.mailtransport', 'user', '1'],
            { env: sandbox.env, encoding: 'utf8' },
        );
        assert.equal(stored, password);

        const identity = await call(client, 'mail_create_identity', {
            email: 'ann@example.org',
            full_name: 'Ann Example',
            transport_id: 1,
            set_as_default: true,
        });
        assert.equal(identity.isError, false, identity.text);
        const [, uoid] = identity.text.match(/^Identity "ann@example\.org" created \(uoid (\d+)\)$/);
        assert.deepEqual(await call(client, 'mail_list_identities'), {
            text: `ann@example.org ann@example.org (uoid ${uoid}) [default]`,
            isError: false,
        });
        assert.deepEqual(await call(client, 'mail_create_identity', { email: 'ann@example.org', transport_id: 2 }), {
            text: 'No mail transport found with id 2',
            isError: true,
        });

        // The password shows nowhere else: not in the question, the server's output or a file.
        const bodies = (await peer.notifications()).map((n) => n.body);
        // Each changing call asked once, the one that then failed its check too.
        assert.equal(bodies.length, 3);
        assert.match(bodies[0], /^password: \*{8}$/m);
        assert.ok(!bodies.join('\n').includes(password));
        assert.ok(!server.stdout.includes(password) && !server.stderr.includes(password));
        assert.deepEqual(filesHolding(sandbox.dirs.config, password), []);
        const transports = JSON.parse(readFileSync(join(sandbox.dirs.config, 'corvel', 'transports.json'), 'utf8'));
        assert.equal(transports.transports[0].storePassword, true);
        assert.equal(transports.transports[0].port, 587);
    });

    test('the store resources with their state', async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const status = await call(client, 'corvel_resources_status');
        assert.equal(status.isError, false);
        const lines = status.text.split('\n');
        assert.ok(lines.length >= 3, status.text);
        for (const line of lines) {
            assert.match(line, /^.+ \(\S+\): idle, online$/);
        }
    });
});
