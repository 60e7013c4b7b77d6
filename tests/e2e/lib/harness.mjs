// The end-to-end harness: every test gets a sandbox of its own (temporary XDG directories
// and HOME, a private session bus, the peers it asks for, the server under test on a free
// loopback port, and an MCP SDK client), and the sandbox is torn down after the test,
// whether it passed or not. Nothing here ever sees the developer's own data or session.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Client, StreamableHTTPClientTransport } from './sdk.mjs';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const buildDir = resolve(process.env.CORVEL_BUILD_DIR || join(sourceDir, 'build'));
export const binDir = join(buildDir, 'bin');

// Sanitizer builds start slower; CORVEL_E2E_TIMEOUT_SCALE stretches every wait for slow machines.
const timeoutScale = Number(process.env.CORVEL_E2E_TIMEOUT_SCALE) || 1;
export const defaultTimeout = 20000 * timeoutScale;

export function binary(name) {
    return join(binDir, name);
}

// For a test's `skip` option: false when every program is built, else the reason to skip.
export function missingBinaries(...names) {
    const missing = names.filter((name) => !existsSync(binary(name)));
    if (missing.length === 0) {
        return false;
    }
    return `not built yet in ${binDir}: ${missing.join(', ')}`;
}

// Every process group still alive when the runner goes away is killed, so that a crashed
// or interrupted test run leaves no servers or buses behind.
const liveGroups = new Set();
process.on('exit', () => {
    for (const pid of liveGroups) {
        try {
            process.kill(-pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
});

function withTimeout(promise, ms, what) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(
            () =>
                reject(new Error(`timed out after ${ms} ms waiting for ${typeof what === 'function' ? what() : what}`)),
            ms,
        );
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// A child process in a process group of its own, with its output kept for assertions and
// error messages.
export class Proc {
    constructor(name, command, args, { env, cwd, stdin } = {}) {
        this.name = name;
        this.command = command;
        this.args = args;
        this.stdout = '';
        this.stderr = '';
        this.exit = null; // { code, signal } once it ended
        this.stopping = false;
        this.waiters = new Set();
        this.child = spawn(command, args, {
            env,
            cwd,
            detached: true,
            stdio: [stdin === undefined ? 'ignore' : 'pipe', 'pipe', 'pipe'],
        });
        this.pid = this.child.pid;
        if (this.pid !== undefined) {
            liveGroups.add(this.pid);
        }
        if (stdin !== undefined) {
            this.child.stdin.end(stdin);
        }
        this.child.stdout.setEncoding('utf8');
        this.child.stderr.setEncoding('utf8');
        this.child.stdout.on('data', (chunk) => {
            this.stdout += chunk;
            this.notify();
        });
        this.child.stderr.on('data', (chunk) => {
            this.stderr += chunk;
            this.notify();
        });
        this.exited = new Promise((resolveExit) => {
            const finish = (code, signal) => {
                if (this.exit) {
                    return;
                }
                this.exit = { code, signal };
                liveGroups.delete(this.pid);
                this.notify();
                resolveExit(this.exit);
            };
            this.child.on('error', (error) => {
                this.spawnError = error;
                finish(null, null);
            });
            this.child.on('close', finish);
        });
    }

    get running() {
        return this.exit === null;
    }

    // Ended without being asked to (a crash, a sanitizer abort, an early exit).
    get exitedUnexpectedly() {
        return this.exit !== null && !this.stopping;
    }

    notify() {
        for (const waiter of this.waiters) {
            waiter();
        }
    }

    describe() {
        const status = this.exit
            ? this.spawnError
                ? `failed to start: ${this.spawnError.message}`
                : `exited with ${this.exit.signal ? `signal ${this.exit.signal}` : `status ${this.exit.code}`}`
            : 'running';
        return `${this.name} (${status})\n--- stdout ---\n${this.stdout.slice(-4000)}\n--- stderr ---\n${this.stderr.slice(-4000)}`;
    }

    // Resolves with the match once `pattern` appears on the stream ('stdout', 'stderr' or
    // 'any'); rejects when the process ends first or the timeout passes.
    waitForOutput(pattern, { stream = 'any', timeout = defaultTimeout } = {}) {
        const text = () =>
            stream === 'stdout' ? this.stdout : stream === 'stderr' ? this.stderr : this.stdout + '\n' + this.stderr;
        return new Promise((resolveWait, reject) => {
            let timer;
            const check = () => {
                const match = text().match(pattern);
                if (match) {
                    done();
                    resolveWait(match);
                } else if (this.exit) {
                    done();
                    reject(new Error(`${pattern} never appeared: ${this.describe()}`));
                }
            };
            const done = () => {
                clearTimeout(timer);
                this.waiters.delete(check);
            };
            timer = setTimeout(() => {
                done();
                reject(new Error(`timed out after ${timeout} ms waiting for ${pattern}: ${this.describe()}`));
            }, timeout);
            this.waiters.add(check);
            check();
        });
    }

    // Resolves with { code, signal } once the process ended by itself; rejects after the timeout.
    waitForExit({ timeout = defaultTimeout } = {}) {
        return withTimeout(this.exited, timeout, () => `${this.name} to exit: ${this.describe()}`);
    }

    // Ends the whole process group: SIGTERM, then SIGKILL when it does not go in time.
    async stop({ signal = 'SIGTERM', timeout = 5000 } = {}) {
        if (!this.exit) {
            this.stopping = true;
        }
        if (this.exit || this.pid === undefined) {
            return this.exit;
        }
        const kill = (sig) => {
            try {
                process.kill(-this.pid, sig);
            } catch {
                // the group is gone already
            }
        };
        kill(signal);
        let timer;
        const killed = new Promise((resolveKill) => {
            timer = setTimeout(() => {
                kill('SIGKILL');
                resolveKill();
            }, timeout);
        });
        await Promise.race([this.exited, killed]);
        clearTimeout(timer);
        await this.exited;
        // Leftovers of the group (helpers it forked) go too.
        kill('SIGKILL');
        return this.exit;
    }
}

// A server under test: a Proc with the MCP endpoint it serves.
export class ServerProc extends Proc {
    constructor(name, command, args, options) {
        super(name, command, args, options);
        this.url = null;
        this.port = null;
    }

    setUrl(url) {
        this.url = url;
        this.port = Number(new URL(url).port);
    }
}

const sanitizerReport = /ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer/;

// Reports a free loopback TCP port. The port is free when asked; the caller binds it soon after.
export async function freePort() {
    return new Promise((resolvePort, reject) => {
        const server = createServer();
        server.unref();
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolvePort(port));
        });
    });
}

// Resolves once something accepts TCP connections on 127.0.0.1:port; rejects when `proc`
// (the process that should listen there) ends first or the timeout passes.
export async function waitForPort(port, { proc, timeout = defaultTimeout } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const connected = await new Promise((resolveTry) => {
            const socket = createConnection({ host: '127.0.0.1', port });
            socket.once('connect', () => {
                socket.destroy();
                resolveTry(true);
            });
            socket.once('error', () => resolveTry(false));
        });
        if (connected) {
            return;
        }
        if (proc && proc.exit) {
            throw new Error(`nothing listens on port ${port}: ${proc.describe()}`);
        }
        if (Date.now() > deadline) {
            throw new Error(
                `timed out after ${timeout} ms waiting for port ${port}${proc ? `: ${proc.describe()}` : ''}`,
            );
        }
        // Poll again shortly; a connection attempt on loopback answers at once.
        await new Promise((r) => setTimeout(r, 25));
    }
}

// One HTTP request with exactly the headers given (fetch would not let a test forge Host).
// Resolves with { status, headers, body }.
export function rawRequest(url, { method = 'POST', headers = {}, body } = {}) {
    const target = new URL(url);
    return new Promise((resolveRequest, reject) => {
        const req = httpRequest(
            {
                host: target.hostname,
                port: target.port,
                path: target.pathname + target.search,
                method,
                headers,
                setHost: !Object.keys(headers).some((h) => h.toLowerCase() === 'host'),
            },
            (res) => {
                let data = '';
                res.setEncoding('utf8');
                res.on('data', (chunk) => (data += chunk));
                res.on('end', () => resolveRequest({ status: res.statusCode, headers: res.headers, body: data }));
            },
        );
        req.on('error', reject);
        req.setTimeout(defaultTimeout, () => req.destroy(new Error(`no answer from ${url} in ${defaultTimeout} ms`)));
        if (body !== undefined) {
            req.write(typeof body === 'string' ? body : JSON.stringify(body));
        }
        req.end();
    });
}

// A JSON-RPC initialize request body, for tests that speak raw HTTP.
export function initializeRequest(id = 1, protocolVersion = '2025-06-18') {
    return {
        jsonrpc: '2.0',
        id,
        method: 'initialize',
        params: { protocolVersion, capabilities: {}, clientInfo: { name: 'corvel-e2e-raw', version: '1.0' } },
    };
}

// Writes an INI file from { Group: { Key: value } }; strings are written as given.
function iniText(groups) {
    let text = '';
    for (const [group, entries] of Object.entries(groups)) {
        text += `[${group}]\n`;
        for (const [key, value] of Object.entries(entries)) {
            text += `${key}=${value}\n`;
        }
        text += '\n';
    }
    return text;
}

function busConfig(socketPath, serviceDir) {
    // Our own configuration instead of the standard session one, so that no service
    // installed on the machine can be activated on the test bus: only those a test adds.
    return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socketPath}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${serviceDir}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;
}

// The environment a sandbox hands to its children: the runner's, less everything that
// points at the developer's session, plus the sandbox's own directories and bus.
function childEnvironment(dirs) {
    const env = { ...process.env };
    for (const key of Object.keys(env)) {
        if (key.startsWith('XDG_') || key.startsWith('DBUS_') || key === 'DISPLAY' || key === 'WAYLAND_DISPLAY') {
            delete env[key];
        }
    }
    delete env.LANGUAGE;
    delete env.LC_ALL;
    delete env.LC_MESSAGES;
    Object.assign(env, {
        HOME: dirs.home,
        XDG_CONFIG_HOME: dirs.config,
        XDG_DATA_HOME: dirs.data,
        XDG_CACHE_HOME: dirs.cache,
        XDG_RUNTIME_DIR: dirs.runtime,
        XDG_CONFIG_DIRS: dirs.configDirs,
        XDG_DATA_DIRS: '/usr/local/share:/usr/share',
        TMPDIR: dirs.tmp,
        LANG: 'C.UTF-8',
        QT_QPA_PLATFORM: 'offscreen',
        UBSAN_OPTIONS: process.env.UBSAN_OPTIONS || 'print_stacktrace=1:halt_on_error=1',
    });
    const suppressions = join(sourceDir, 'scripts', 'lsan.supp');
    if (existsSync(suppressions) && !(env.LSAN_OPTIONS || '').includes('suppressions=')) {
        env.LSAN_OPTIONS = `suppressions=${suppressions}:print_suppressions=0${env.LSAN_OPTIONS ? `:${env.LSAN_OPTIONS}` : ''}`;
    }
    return env;
}

export class Sandbox {
    // Makes a sandbox for test context `t` and tears it down after the test. Options:
    //   bus: start a private session bus (default true).
    static async create(t, { bus = true } = {}) {
        const sandbox = new Sandbox();
        if (t) {
            t.after(() => sandbox.close());
        }
        if (bus) {
            await sandbox.startBus();
        }
        return sandbox;
    }

    constructor() {
        this.root = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'corvel-e2e-'));
        const dir = (name) => {
            const path = join(this.root, name);
            mkdirSync(path, { recursive: true, mode: 0o700 });
            return path;
        };
        this.dirs = {
            config: dir('config'),
            data: dir('data'),
            cache: dir('cache'),
            runtime: dir('runtime'),
            home: dir('home'),
            configDirs: dir('config-dirs'),
            tmp: dir('tmp'),
            dbusServices: dir('dbus-services'),
        };
        this.env = childEnvironment(this.dirs);
        this.busAddress = null;
        this.resources = []; // torn down last-in first-out
        this.procs = [];
        this.closed = false;
    }

    path(...parts) {
        return join(this.root, ...parts);
    }

    // Writes a file into XDG_CONFIG_HOME: text as given, or an object of INI groups.
    writeConfig(fileName, contents) {
        const path = join(this.dirs.config, fileName);
        writeFileSync(path, typeof contents === 'string' ? contents : iniText(contents));
        return path;
    }

    // Starts a tracked child process with the sandbox's environment (plus `env`).
    spawn(command, args = [], { name = command, env = {}, stdin, cwd, Class = Proc } = {}) {
        const proc = new Class(name, command, args, { env: { ...this.env, ...env }, cwd: cwd || this.root, stdin });
        this.procs.push(proc);
        this.resources.push(() => proc.stop());
        return proc;
    }

    async startBus() {
        const socket = join(this.root, 'bus');
        const config = join(this.root, 'bus.conf');
        writeFileSync(config, busConfig(socket, this.dirs.dbusServices));
        this.bus = this.spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
            name: 'dbus-daemon',
        });
        // Services the bus starts write to its stderr: their sanitizer reports count too.
        this.watchSanitizers(this.bus);
        const [, address] = await this.bus.waitForOutput(/^(unix:\S+)$/m, { stream: 'stdout' });
        this.busAddress = address;
        this.env.DBUS_SESSION_BUS_ADDRESS = address;
        return address;
    }

    // Makes a bus name activatable on the private bus: the bus starts `command` (an argv
    // array, run with the sandbox's environment) when a message is sent to the name.
    async addDBusService(name, command) {
        // Exec is split like a shell would (single quotes keep a part whole); the service file
        // itself then takes a backslash only as an escape of its own, so it is doubled.
        const exec = command
            .map((part) => (/^[\w@%+=:,./-]+$/.test(part) ? part : `'${part.replace(/'/g, `'\\''`)}'`))
            .join(' ')
            .replace(/\\/g, '\\\\');
        await this.addDBusServiceFile(`${name}.service`, `[D-BUS Service]\nName=${name}\nExec=${exec}\n`);
    }

    // Puts a D-Bus service file (its whole text) among the private bus's activatable services.
    async addDBusServiceFile(fileName, text) {
        writeFileSync(join(this.dirs.dbusServices, fileName), text);
        // The bus does not always notice new files by itself; a reload makes it read them.
        await this.dbusCall('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.ReloadConfig');
    }

    // Calls a D-Bus method on the private bus through dbus-send. `args` are dbus-send's
    // typed arguments ('string:x', 'uint32:1', ...). Resolves with the literal reply.
    async dbusCall(destination, path, method, ...args) {
        if (!this.busAddress) {
            throw new Error('the sandbox has no bus');
        }
        const proc = this.spawn(
            'dbus-send',
            [
                '--session',
                '--print-reply=literal',
                `--reply-timeout=${defaultTimeout}`,
                `--dest=${destination}`,
                path,
                method,
                ...args,
            ],
            { name: `dbus-send ${method}` },
        );
        const exit = await proc.exited;
        if (exit.code !== 0) {
            const error = new Error(`D-Bus call ${destination} ${path} ${method} failed: ${proc.stderr.trim()}`);
            error.dbusError = proc.stderr.trim();
            throw error;
        }
        return proc.stdout.trim();
    }

    async nameHasOwner(name) {
        const reply = await this.dbusCall(
            'org.freedesktop.DBus',
            '/org/freedesktop/DBus',
            'org.freedesktop.DBus.NameHasOwner',
            `string:${name}`,
        );
        return /\btrue\b/.test(reply);
    }

    // Starts the scriptable notification service. mode: accept | reject | close | none | fail;
    // delayMs: how long it waits before answering Notify. Resolves once it printed "ready"
    // (it owns org.freedesktop.Notifications and its control name).
    async startNotificationPeer({ mode = 'accept', delayMs, args = [] } = {}) {
        const missing = missingBinaries('corvel-notification-peer');
        if (missing) {
            throw new Error(missing);
        }
        const logPath = join(this.root, `notification-peer-${this.procs.length}.log`);
        const argv = [
            '--mode',
            mode,
            '--log',
            logPath,
            ...(delayMs !== undefined ? ['--delay-ms', String(delayMs)] : []),
            ...args,
        ];
        const peer = this.spawn(binary('corvel-notification-peer'), argv, { name: `notification peer (${mode})` });
        this.watchSanitizers(peer);
        await peer.waitForOutput(/^ready$/m, { stream: 'stdout' });
        peer.logPath = logPath;
        peer.readLog = () => (existsSync(logPath) ? readFileSync(logPath, 'utf8') : '');
        // The log holds one JSON object per event: { event: 'notify' | 'action' | 'close', ... }.
        peer.events = () =>
            peer
                .readLog()
                .split('\n')
                .filter((line) => line.trim() !== '')
                .map((line) => JSON.parse(line));
        peer.waitForEvent = (predicate, { timeout = defaultTimeout } = {}) =>
            waitFor(() => peer.events().find(predicate), {
                timeout,
                what: () => `a notification peer event in ${logPath}:\n${peer.readLog()}`,
            });
        // Calls a method of the peer's control interface (SetMode, SetDelay, Notifications,
        // Invoke, Close, Clear) with dbus-send's typed arguments.
        peer.call = (method, ...callArgs) =>
            this.dbusCall(
                'org.corvel.test.NotificationPeer',
                '/peer',
                `org.corvel.test.NotificationPeer.${method}`,
                ...callArgs,
            );
        // Every notification the peer was asked to show, as recorded by the peer.
        peer.notifications = async () => JSON.parse(await peer.call('Notifications'));
        return peer;
    }

    // Starts a Secret Service (an unlocked login keyring with an empty password) on the
    // private bus. Resolves once its default collection exists.
    async startSecretService() {
        const keyring = this.spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
            name: 'secret service',
            stdin: '\n',
        });
        const deadline = Date.now() + defaultTimeout;
        for (;;) {
            try {
                const reply = await this.dbusCall(
                    'org.freedesktop.secrets',
                    '/org/freedesktop/secrets',
                    'org.freedesktop.Secret.Service.ReadAlias',
                    'string:default',
                );
                if (/collection\//.test(reply)) {
                    return keyring;
                }
            } catch (error) {
                if (keyring.exit) {
                    throw new Error(`the secret service did not start: ${keyring.describe()}`);
                }
            }
            if (Date.now() > deadline) {
                throw new Error(`timed out waiting for the secret service: ${keyring.describe()}`);
            }
            await new Promise((r) => setTimeout(r, 50));
        }
    }

    // Starts a server program that listens on a free loopback port and resolves once the
    // port accepts connections. `args` is an array or a function of the endpoint URL
    // (default: ['--url', url]). Options: binary (a name in build/bin or a path), path
    // (endpoint path, default /mcp), port (default: a free one), env, waitForPort.
    async startServer({
        binary: program = 'corvelmcpprotocol',
        args,
        path = '/mcp',
        port,
        env = {},
        waitForPort: wait = true,
    } = {}) {
        const command = program.includes('/') ? program : binary(program);
        const chosenPort = port ?? (await freePort());
        const url = `http://127.0.0.1:${chosenPort}${path}`;
        const argv = typeof args === 'function' ? args(url) : (args ?? ['--url', url]);
        const server = this.spawn(command, argv, { name: program, env, Class: ServerProc });
        this.watchSanitizers(server);
        server.setUrl(url);
        if (wait) {
            await waitForPort(chosenPort, { proc: server });
        }
        return server;
    }

    // Starts mcp-test-server on a port of its choosing and resolves once it printed
    // "listening <url>".
    async startTestServer({ pageSize, args = [], env = {} } = {}) {
        const argv = [
            '--url',
            'http://127.0.0.1:0/mcp',
            ...(pageSize ? ['--page-size', String(pageSize)] : []),
            ...args,
        ];
        const server = this.spawn(binary('mcp-test-server'), argv, { name: 'mcp-test-server', env, Class: ServerProc });
        this.watchSanitizers(server);
        const [, url] = await server.waitForOutput(/^listening (\S+)$/m, { stream: 'stdout' });
        server.setUrl(url);
        return server;
    }

    // A sanitizer report or a crash of a program under test fails the test, even when the
    // protocol exchange itself looked fine.
    watchSanitizers(proc) {
        this.resources.push(async () => {
            const crashed = proc.exitedUnexpectedly && proc.exit.signal !== null;
            await proc.stop();
            if (sanitizerReport.test(proc.stderr)) {
                throw new Error(`sanitizer report from ${proc.describe()}`);
            }
            if (crashed) {
                throw new Error(`crashed during the test: ${proc.describe()}`);
            }
        });
    }

    // Connects an MCP SDK client over Streamable HTTP; closed at teardown.
    async connect(url, { name = 'corvel-e2e', version = '1.0', capabilities = {}, transportOptions = {} } = {}) {
        const client = new Client({ name, version }, { capabilities });
        const transport = new StreamableHTTPClientTransport(new URL(url), transportOptions);
        await withTimeout(client.connect(transport), defaultTimeout, `initialize at ${url}`);
        this.resources.push(() => client.close());
        return client;
    }

    // Tears down in reverse order of creation, then removes the directories. Every step
    // runs even when an earlier one failed; the first failure is rethrown at the end.
    async close() {
        if (this.closed) {
            return;
        }
        this.closed = true;
        let failure;
        while (this.resources.length > 0) {
            const release = this.resources.pop();
            try {
                await release();
            } catch (error) {
                failure ??= error;
            }
        }
        rmSync(this.root, { recursive: true, force: true });
        if (failure) {
            throw failure;
        }
    }
}

// Resolves with the first truthy value of `probe()`, asked again every 25 ms until the
// timeout passes.
export async function waitFor(probe, { timeout = defaultTimeout, what = 'a condition' } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const value = await probe();
        if (value) {
            return value;
        }
        if (Date.now() > deadline) {
            throw new Error(`timed out after ${timeout} ms waiting for ${typeof what === 'function' ? what() : what}`);
        }
        await new Promise((r) => setTimeout(r, 25));
    }
}

// Resolves with the match once `pattern` appears in the file at `path`.
export function waitForFile(path, pattern, { timeout = defaultTimeout } = {}) {
    const text = () => (existsSync(path) ? readFileSync(path, 'utf8') : '');
    return waitFor(() => text().match(pattern), { timeout, what: () => `${pattern} in ${path}:\n${text()}` });
}

// Lists every tool, following nextCursor; resolves with { tools, pages }.
export async function listAllTools(client, { maxPages = 1000 } = {}) {
    const tools = [];
    const pages = [];
    let cursor;
    do {
        const page = await client.listTools(cursor === undefined ? undefined : { cursor });
        pages.push(page);
        tools.push(...page.tools);
        cursor = page.nextCursor;
        if (pages.length > maxPages) {
            throw new Error(`tools/list did not end after ${maxPages} pages`);
        }
    } while (cursor !== undefined);
    return { tools, pages };
}
