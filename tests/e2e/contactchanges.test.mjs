// The contact tools that change data, end to end through the SDK client: behind the
// confirmation gate with the notification peer answering Accept, Reject or closing the
// question, and with AskModify off.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { call, corvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl', 'corvel-notification-peer');
const timeout = 3 * defaultTimeout;

// One call of each changing tool on a store whose contact 1 is Carl.
const changingCalls = [
    ['contact_create', { name: 'Nobody New' }],
    ['contact_update', { id: 1, name: 'Renamed' }],
    ['contact_delete', { id: 1 }],
    ['contact_group_create', { name: 'Team', contact_ids: [1] }],
];

describe('changing contact tools', { skip }, () => {
    test('accepted confirmations let each tool change the store', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const peer = await sandbox.startNotificationPeer({ mode: 'accept' });
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);

        assert.deepEqual(
            await call(client, 'contact_create', {
                name: ' Anna Berg ',
                emails: ['anna@example.org'],
                phone_numbers: ['+49 30 1234567'],
                birthday: '1985-04-12',
            }),
            { text: 'Contact "Anna Berg" created in address book "Personal Contacts" (item id: 1)', isError: false },
        );
        assert.deepEqual(await call(client, 'contact_update', { id: 1, organization: 'Bergwerk AG' }), {
            text: 'Contact "Anna Berg" updated (item id: 1)',
            isError: false,
        });
        // The update kept what it did not name.
        const exported = await corvelctl(sandbox, 'export', '--collection', '1');
        for (const line of ['FN:Anna Berg', 'ORG:Bergwerk AG', 'EMAIL', 'anna@example.org', '+49 30 1234567', 'BDAY']) {
            assert.ok(exported.includes(line), `${line} in\n${exported}`);
        }
        assert.deepEqual(
            await call(client, 'contact_group_create', {
                name: 'Team',
                contact_ids: [1],
                emails: ['Zed <zed@example.org>'],
            }),
            {
                text: 'Contact group "Team" with 2 members created in address book "Personal Contacts" (item id: 2)',
                isError: false,
            },
        );
        assert.deepEqual(await call(client, 'contact_group_expand', { query: 'team' }), {
            text: 'Team\n  Anna Berg <anna@example.org>\n  Zed <zed@example.org>',
            isError: false,
        });
        assert.deepEqual(await call(client, 'contact_delete', { id: 1 }), {
            text: 'Contact "Anna Berg" deleted (item id: 1)',
            isError: false,
        });
        // The group outlives its member.
        assert.deepEqual(await call(client, 'contact_group_expand', { query: 'team' }), {
            text: 'Team\n  Zed <zed@example.org>',
            isError: false,
        });

        // One question per changing call (the expansion only reads), in rich text.
        const shown = await peer.notifications();
        assert.deepEqual(
            shown.map((n) => n.body),
            [
                'Run "Create Contact"?\nbirthday: 1985-04-12\nemails: [&quot;anna@example.org&quot;]\n' +
                    'name: Anna Berg\nphone_numbers: [&quot;+49 30 1234567&quot;]',
                'Run "Update Contact"?\nid: 1\norganization: Bergwerk AG',
                'Run "Create Contact Group"?\ncontact_ids: [1]\nemails: [&quot;Zed &lt;zed@example.org&gt;&quot;]\n' +
                    'name: Team',
                'Run "Delete Contact"?\nid: 1',
            ],
        );
        assert.ok(shown.every((n) => n.summary === 'MCP tool asks confirmation'));
    });

    test('a rejected or closed confirmation changes nothing', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const vcf = sandbox.path('carl.vcf');
        writeFileSync(vcf, 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carl Ohnepost\r\nN:Ohnepost;Carl;;;\r\nEND:VCARD\r\n');
        await corvelctl(sandbox, 'import', '--collection', '1', vcf);
        const before = await corvelctl(sandbox, 'export', '--collection', '1');

        const peer = await sandbox.startNotificationPeer({ mode: 'reject' });
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        for (const mode of ['reject', 'close']) {
            await peer.call('SetMode', `string:${mode}`);
            for (const [name, args] of changingCalls) {
                assert.deepEqual(
                    await call(client, name, args),
                    { text: 'Action refused by user', isError: true },
                    `${name} with the peer in mode ${mode}`,
                );
            }
        }
        assert.equal((await peer.notifications()).length, 2 * changingCalls.length);
        assert.equal(await corvelctl(sandbox, 'export', '--collection', '1'), before);
        assert.deepEqual(await call(client, 'contact_group_expand', { query: 'team' }), {
            text: 'No contact group found for "team"',
            isError: false,
        });
    });

    test('with AskModify off the changing tools run without asking', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
        // No notification service at all: a question could not be answered, only refused.
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);

        assert.deepEqual(await call(client, 'contact_create', { name: 'Carl Ohnepost' }), {
            text: 'Contact "Carl Ohnepost" created in address book "Personal Contacts" (item id: 1)',
            isError: false,
        });
        const expected = [
            'Contact "Renamed" updated (item id: 1)',
            'Contact "Renamed" deleted (item id: 1)',
            'Contact "Nobody New" created in address book "Personal Contacts" (item id: 2)',
        ];
        const results = [];
        for (const [name, args] of [changingCalls[1], changingCalls[2], changingCalls[0]]) {
            results.push(await call(client, name, args));
        }
        assert.deepEqual(
            results,
            expected.map((text) => ({ text, isError: false })),
        );
        // Contact 1 is gone now: the group cannot name it, and nothing is stored.
        assert.deepEqual(await call(client, 'contact_group_create', changingCalls[3][1]), {
            text: 'Contact 1 not found',
            isError: true,
        });
        assert.deepEqual(await call(client, 'contact_group_create', { name: 'Team', contact_ids: [2] }), {
            text: 'Contact group "Team" with 1 member created in address book "Personal Contacts" (item id: 3)',
            isError: false,
        });

        const { tools } = await client.listTools();
        const described = Object.fromEntries(
            tools
                .filter((tool) => tool.name.startsWith('contact_'))
                .map((tool) => [
                    tool.name,
                    [tool.title, tool.annotations.readOnlyHint === true, tool.annotations.idempotentHint === true],
                ]),
        );
        assert.deepEqual(described, {
            contact_search: ['Search Contacts', true, false],
            contact_group_expand: ['Search Contact Group', true, false],
            contact_list_address_books: ['List Address Books', true, false],
            contact_upcoming_birthdays: ['Upcoming Birthdays', true, false],
            contact_create: ['Create Contact', false, false],
            contact_update: ['Update Contact', false, true],
            contact_delete: ['Delete Contact', false, true],
            contact_group_create: ['Create Contact Group', false, false],
        });
        assert.deepEqual(tools.find((tool) => tool.name === 'contact_update').inputSchema.required, ['id']);
    });
});
