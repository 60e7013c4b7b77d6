// Tool calls while the server rescans a large vdir: contact_search and contact_create
// timed on an idle server, then while it reads thousands of files another program just
// rewrote. Prints milliseconds (median and maximum) per phase.
//
//   CORVEL_BUILD_DIR=build node latency.mjs [--cards N] [--changed K]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const cardCount = option('cards', 20000);
const changed = option('changed', 5000);

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}
const sandbox = await Sandbox.create(null);
sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
const folder = sandbox.path('cards');
mkdirSync(folder);
const card = (i, name) =>
    `BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-${i}\r\nFN:${name} ${i}\r\nN:${name} ${i};;;;\r\n` +
    `EMAIL:p${i}@example.org\r\nEND:VCARD\r\n`;
for (let i = 0; i < cardCount; i++) {
    writeFileSync(join(folder, `card-${i}.vcf`), card(i, 'Person'));
}
const add = sandbox.spawn(binary('corvelctl'), ['resource', 'add', 'vdir-contacts', folder, '--name', 'Big']);
await add.waitForExit({ timeout: 600000 });
const identifier = add.stdout.split('\t')[0];

const listing = sandbox.spawn(binary('corvelctl'), ['collections']);
await listing.waitForExit();
const book = Number(listing.stdout.split('\n').find((line) => line.split('\t')[1] === 'Big').split('\t')[0]);

const server = await sandbox.startServer();
const client = await sandbox.connect(server.url);
const status = async () => (await client.callTool({ name: 'corvel_resources_status', arguments: {} })).content[0].text;
const timed = async (name, args) => {
    const start = performance.now();
    const result = await client.callTool({ name, arguments: args });
    if (result.isError) {
        throw new Error(`${name}: ${result.content[0].text}`);
    }
    return performance.now() - start;
};
const summary = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (${sorted.length} calls)`;
};
// The server's own first scan finds nothing new; wait until it is done.
for (let i = 0; i < 600 && !(await status()).includes(`(${identifier}): idle`); i++) {
    await new Promise((r) => setTimeout(r, 100));
}

const idleSearch = [];
const idleCreate = [];
for (let i = 0; i < 30; i++) {
    idleSearch.push(await timed('contact_search', { query: `Person ${i * 13}` }));
    idleCreate.push(await timed('contact_create', { name: `Idle ${i}`, address_book_id: book }));
}

// Another program rewrites the files meanwhile, as a sync program would.
const writer = sandbox.spawn('/usr/bin/python3', [
    '-c',
    'import sys\nfor i in range(int(sys.argv[2])):\n' +
        '    open(f"{sys.argv[1]}/card-{i}.vcf", "w").write(f"BEGIN:VCARD\\r\\nVERSION:3.0\\r\\nUID:card-{i}\\r\\n' +
        'FN:Renamed {i}\\r\\nN:Renamed {i};;;;\\r\\nEMAIL:p{i}@example.org\\r\\nEND:VCARD\\r\\n")',
    folder,
    String(changed),
]);
const busySearch = [];
const busyCreate = [];
const started = performance.now();
const last = `Renamed ${changed - 1}`;
while (performance.now() - started < 60000) {
    busySearch.push(await timed('contact_search', { query: `Person ${cardCount - 1 - busySearch.length}` }));
    busyCreate.push(await timed('contact_create', { name: `Busy ${busyCreate.length}`, address_book_id: book }));
    const found = await client.callTool({ name: 'contact_search', arguments: { query: last } });
    // A result names the address; the answer without one repeats only the query.
    if (found.content[0].text.includes(`p${changed - 1}@example.org`)) {
        break;
    }
}
console.log(`rescan of ${changed} changed cards among ${cardCount}: ${(performance.now() - started).toFixed(0)} ms until seen`);
console.log(`contact_search idle:        ${summary(idleSearch)}`);
console.log(`contact_search during scan: ${summary(busySearch)}`);
console.log(`contact_create idle:        ${summary(idleCreate)}`);
console.log(`contact_create during scan: ${summary(busyCreate)}`);
await sandbox.close();
