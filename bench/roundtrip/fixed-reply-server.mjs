// The client's own floor: the least a Streamable HTTP server can do for the bench's calls.
// node:http, one JSON answer per POST, no validation, no sessions beyond a fixed id; the
// echo reply for the bench's fixed arguments is built once.
//
// With --reply-file every tools/call is answered with that file's text instead, so that the
// floor of a large answer (what the client spends parsing it) can be measured beside a real
// server's answer of the same text.
//
//   node fixed-reply-server.mjs [--port N] [--reply-file FILE]   prints "listening <url>" once it listens
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';

const portArg = process.argv.indexOf('--port');
const port = portArg > 0 ? Number(process.argv[portArg + 1]) : 0;
const replyArg = process.argv.indexOf('--reply-file');

const benchArguments = { text: 'ping' };
const echoText = replyArg > 0 ? readFileSync(process.argv[replyArg + 1], 'utf8') : JSON.stringify(benchArguments);
const echoResult = JSON.stringify({ content: [{ type: 'text', text: echoText }] });
const tools = JSON.stringify({
    tools: [{ name: 'echo', description: 'Returns its arguments', inputSchema: { type: 'object' } }],
});

function reply(res, id, resultJson) {
    res.writeHead(200, { 'content-type': 'application/json', 'mcp-session-id': 'fixed' });
    res.end(`{"jsonrpc":"2.0","id":${JSON.stringify(id)},"result":${resultJson}}`);
}

const server = createServer((req, res) => {
    if (req.method === 'DELETE') {
        res.writeHead(200).end();
        return;
    }
    if (req.method !== 'POST') {
        res.writeHead(405).end();
        return;
    }
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
        const message = JSON.parse(body);
        if (message.id === undefined) {
            res.writeHead(202).end();
        } else if (message.method === 'tools/call') {
            reply(res, message.id, echoResult);
        } else if (message.method === 'initialize') {
            reply(
                res,
                message.id,
                JSON.stringify({
                    protocolVersion: message.params.protocolVersion,
                    capabilities: { tools: {} },
                    serverInfo: { name: 'fixed-reply', version: '1.0' },
                }),
            );
        } else if (message.method === 'tools/list') {
            reply(res, message.id, tools);
        } else {
            reply(res, message.id, '{}');
        }
    });
});
server.keepAliveTimeout = 60000;
server.listen(port, '127.0.0.1', () => {
    console.log(`listening http://127.0.0.1:${server.address().port}/mcp`);
});
process.on('SIGTERM', () => server.close(() => process.exit(0)));
