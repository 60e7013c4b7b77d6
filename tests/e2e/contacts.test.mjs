// The contact tools end to end: a .vcf imported with corvelctl into the sandbox's store,
// then contact_search and contact_list_address_books through the official SDK client
// against the running server.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { runCorvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl');
// Each test's own limit; a limit on the describe would bound the whole group.
const timeout = 3 * defaultTimeout;

// Three good cards (2.1 quoted-printable UTF-8, 3.0, 4.0) and a broken one, whose line 19
// is no property.
const cards = [
    'BEGIN:VCARD',
    'VERSION:2.1',
    'N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;',
    'FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller',
    'TEL;HOME;VOICE:+49 30 1234567',
    'EMAIL;INTERNET:juergen@example.de',
    'END:VCARD',
    'BEGIN:VCARD',
    'VERSION:3.0',
    'FN:Anna Berg',
    'N:Berg;Anna;;;',
    'EMAIL;TYPE=INTERNET,WORK:anna.berg@work.example',
    'ADR;TYPE=WORK:;;Hauptstraße 5;Berlin;;10115;Germany',
    'BDAY:1985-04-12',
    'END:VCARD',
    'BEGIN:VCARD',
    'VERSION:3.0',
    'FN:Broken Card',
    'this line is no property',
    'END:VCARD',
    'BEGIN:VCARD',
    'VERSION:4.0',
    'FN:Bergwerk Kontakt',
    'ORG:Bergwerk AG',
    'EMAIL:info@bergwerk.example',
    'TEL;VALUE=uri;TYPE=cell:tel:+49-170-5550001',
    'END:VCARD',
    '',
].join('\r\n');

describe('contact tools', { skip }, () => {
    test('contacts imported with corvelctl are found and listed through the SDK client', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const vcf = sandbox.path('contacts.vcf');
        writeFileSync(vcf, cards);

        const imported = await runCorvelctl(sandbox, 'import', '--collection', '1', vcf);
        assert.equal(imported.code, 1, 'a broken card makes the import report failure');
        assert.equal(imported.stdout, `${vcf}: 3 imported, 1 failed\n`);
        assert.match(imported.stderr, new RegExp(`${vcf.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}:19: `));

        const created = await runCorvelctl(
            sandbox,
            'collection',
            'create',
            '--parent',
            '1',
            '--name',
            'Shared',
            '--type',
            'contacts',
            '--read-only',
        );
        assert.equal(created.code, 0, created.stderr);
        assert.equal(created.stdout, '8\n');

        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);

        const all = await client.callTool({ name: 'contact_search', arguments: { query: 'berg' } });
        assert.equal(all.isError, false, textOf(all));
        assert.equal(
            textOf(all),
            [
                'Anna Berg',
                '  Email: anna.berg@work.example',
                '  Location (Work): Hauptstraße 5, 10115 Berlin, Germany',
                '  Birthday: 1985-04-12',
                '  Id: 2',
                'Bergwerk Kontakt',
                '  Email: info@bergwerk.example',
                '  Phone (Mobile): +49-170-5550001',
                '  Id: 3',
            ].join('\n'),
        );

        // Quoted-printable UTF-8 of the 2.1 card, matched in another case.
        const folded = await client.callTool({
            name: 'contact_search',
            arguments: { query: '  MÜLLER ', fields: ['phone', 'email'] },
        });
        assert.equal(folded.isError, false, textOf(folded));
        assert.equal(
            textOf(folded),
            'Jürgen Müller\n  Email: juergen@example.de\n  Phone (Home): +49 30 1234567\n  Id: 1',
        );

        const broken = await client.callTool({ name: 'contact_search', arguments: { query: 'Broken Card' } });
        assert.equal(broken.isError, false);
        assert.equal(textOf(broken), 'No contact found for "Broken Card"');

        const badField = await client.callTool({
            name: 'contact_search',
            arguments: { query: 'berg', fields: ['Email'] },
        });
        assert.equal(badField.isError, true);
        assert.equal(textOf(badField), 'Unknown contact field: Email');

        const books = await client.callTool({ name: 'contact_list_address_books', arguments: {} });
        assert.equal(books.isError, false, textOf(books));
        assert.equal(textOf(books), 'Personal Contacts (id: 1)\nShared (id: 8) [read-only]');
    });

    test('the tool list describes both tools', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const { tools } = await client.listTools();
        const search = tools.find((tool) => tool.name === 'contact_search');
        assert.ok(search, 'contact_search is listed');
        assert.equal(search.title, 'Search Contacts');
        assert.deepEqual(search.inputSchema.required, ['query']);
        assert.deepEqual(search.inputSchema.properties.fields.items.enum, ['email', 'phone', 'location', 'birthday']);
        assert.equal(search.annotations.readOnlyHint, true);
        const books = tools.find((tool) => tool.name === 'contact_list_address_books');
        assert.ok(books, 'contact_list_address_books is listed');
        assert.equal(books.title, 'List Address Books');
        assert.equal(books.annotations.readOnlyHint, true);
        // A new store has its default address book and nothing in it.
        const empty = await client.callTool({ name: 'contact_search', arguments: { query: 'anyone' } });
        assert.equal(textOf(empty), 'No contact found for "anyone"');
        const listed = await client.callTool({ name: 'contact_list_address_books' });
        assert.equal(textOf(listed), 'Personal Contacts (id: 1)');
    });
});
