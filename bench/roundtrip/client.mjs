// One bench client: connects the SDK client to the URL, warms up, and times sequential
// echo calls. Used in the bench process itself (latency) and as a forked process
// (throughput: it waits for "go" from its parent, so that all clients start together).
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

export const benchArguments = { text: 'ping' };

export async function connect(url) {
    const client = new Client({ name: 'corvel-bench', version: '1.0' });
    await client.connect(new StreamableHTTPClientTransport(new URL(url)));
    return client;
}

async function call(client) {
    const result = await client.callTool({ name: 'echo', arguments: benchArguments });
    if (result.isError || result.content?.[0]?.text !== '{"text":"ping"}') {
        throw new Error(`unexpected echo answer: ${JSON.stringify(result)}`);
    }
}

// Resolves with the duration of each call in microseconds.
export async function timeCalls(client, count) {
    const durations = new Float64Array(count);
    for (let i = 0; i < count; i++) {
        const start = process.hrtime.bigint();
        await call(client);
        durations[i] = Number(process.hrtime.bigint() - start) / 1000;
    }
    return durations;
}

if (process.send) {
    const [url, calls, warmup] = process.argv.slice(2);
    const client = await connect(url);
    await timeCalls(client, Number(warmup));
    process.once('message', async () => {
        const start = process.hrtime.bigint();
        await timeCalls(client, Number(calls));
        const elapsed = Number(process.hrtime.bigint() - start) / 1000;
        await client.close();
        process.send({ elapsed }, () => process.exit(0));
    });
    process.send({ ready: true });
}
