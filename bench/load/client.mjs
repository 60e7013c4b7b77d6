// One load client (a forked process): connects the SDK client, waits for "go" from its
// parent, makes a number of mixed read calls one after the other and reports how many
// failed and how long each took.
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

const [url, callsText, seedText] = process.argv.slice(2);
const calls = Number(callsText);
let seed = Number(seedText);
function random(bound) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % bound;
}

const words = ['anna', 'müller', 'meeting', 'invoice', 'report', 'zoë', 'berlin', 'project', 'zzq', 'user1'];
const day = (offset) => new Date(Date.UTC(2026, 0, 1 + offset)).toISOString().slice(0, 10);
// The read tools a model calls most, in a mix of cheap and heavier calls.
const mix = [
    () => ['contact_search', { query: words[random(words.length)] }],
    () => ['mail_search', { query: words[random(words.length)], limit: 20 }],
    () => ['calendar_events', { start: day(random(330)), end: day(330 + random(30)) }],
    () => ['calendar_todo_list', {}],
    () => ['contact_list_address_books', {}],
    () => ['calendar_list', {}],
    () => ['contact_upcoming_birthdays', { days: 30 }],
];

const client = new Client({ name: 'corvel-load', version: '1.0' });
await client.connect(new StreamableHTTPClientTransport(new URL(url)));
process.send({ ready: true });
process.once('message', async () => {
    let errors = 0;
    const firstErrors = [];
    const durations = [];
    const byTool = {};
    for (let i = 0; i < calls; i++) {
        const [name, args] = mix[random(mix.length)]();
        const start = process.hrtime.bigint();
        try {
            const result = await client.callTool({ name, arguments: args });
            if (result.isError) {
                throw new Error(`${name}: ${result.content?.[0]?.text}`);
            }
        } catch (error) {
            errors++;
            if (firstErrors.length < 3) {
                firstErrors.push(String(error.message ?? error));
            }
        }
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        durations.push(ms);
        (byTool[name] ??= []).push(ms);
    }
    await client.close();
    process.send({ errors, firstErrors, durations, byTool });
    process.disconnect();
});
