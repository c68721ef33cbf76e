// scripts/web_serve.py and the port check of scripts/web.sh, against a
// server on 127.0.0.1 serving a small folder: only regular files inside the
// folder, 400 for malformed paths, silent clients dropped, one-line errors.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { root } from './harness.mjs';

const serveScript = join(root, 'scripts/web_serve.py');
const kServer = 30_000; // outer limit for the server's answers and its end

let scratch;
let folder;

before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'velk-serve-'));
  folder = join(scratch, 'web');
  mkdirSync(join(folder, 'sub'), { recursive: true });
  mkdirSync(join(scratch, 'outside'));
  writeFileSync(join(folder, 'index.html'), '<p>index</p>');
  writeFileSync(join(folder, 'page.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  writeFileSync(join(folder, 'sub', 'note.txt'), 'note');
  writeFileSync(join(scratch, 'outside', 'secret.txt'), 'secret');
  symlinkSync(join(scratch, 'outside', 'secret.txt'), join(folder, 'leak.txt'));
  symlinkSync(join(scratch, 'outside'), join(folder, 'out'));
  symlinkSync(join(folder, 'sub', 'note.txt'), join(folder, 'inside.txt'));
});

after(() => rmSync(scratch, { recursive: true, force: true }));

// Runs a program to its end: { code, stdout, stderr }.
function run(program, args, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let stdout = '';
    let stderr = '';
    const limit = setTimeout(() => { child.kill(); reject(new Error(`${program} ${args.join(' ')} did not end`)); }, kServer);
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('exit', (code) => { clearTimeout(limit); resolve({ code, stdout, stderr }); });
  });
}

// Starts the server on a free port: { port, stderr(), stop() }.
function startServer() {
  const server = spawn('python3', [serveScript, folder, '0', '--with-parent'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  return new Promise((resolve, reject) => {
    let text = '';
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${errors}`)));
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({ port: Number(found[1]), pid: server.pid, stderr: () => errors, stop: () => server.kill() });
    });
  });
}

// Sends a raw request line; resolves to { status, type, body } once the server closes.
function request(port, path) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(kServer, () => socket.destroy(new Error(`no answer to ${path}`)));
    socket.on('connect', () => socket.write(`GET ${path} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n`));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [head, ...rest] = text.split('\r\n\r\n');
      resolve({ status: Number(head.split(' ')[1]), type: head.match(/^Content-Type: (.*)$/mi)?.[1],
                body: rest.join('\r\n\r\n') });
    });
  });
}

// A port that another listener holds while fn runs.
async function withBusyPort(fn) {
  const holder = createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', resolve));
  try {
    return await fn(holder.address().port);
  } finally {
    holder.close();
  }
}

function threadCount(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^Threads:\s+(\d+)$/m)[1]);
}

describe('the server', () => {
  let server;
  before(async () => { server = await startServer(); });
  after(() => server?.stop());

  const requests = [
    { path: '/', status: 200, body: '<p>index</p>' },
    { path: '/index.html?seed=1', status: 200, body: '<p>index</p>' },
    { path: '/page.wasm', status: 200, type: 'application/wasm' },
    { path: '/sub/note.txt', status: 200, body: 'note' },
    { path: '/inside.txt', status: 200, body: 'note' },
    { path: '/leak.txt', status: 404 },
    { path: '/out/secret.txt', status: 404 },
    { path: '/sub/', status: 404 },
    { path: '/sub', status: 404 },
    { path: '/missing.js', status: 404 },
    { path: '/%00', status: 400 },
    { path: '/index.html%00.txt', status: 400 },
    { path: '/%ff', status: 400 },
    { path: '/../outside/secret.txt', status: 400 },
    { path: '/sub/..%2f..%2foutside/secret.txt', status: 400 },
  ];
  for (const { path, status, body, type } of requests) {
    test(`GET ${path}: ${status}`, async () => {
      const answer = await request(server.port, path);
      assert.equal(answer.status, status);
      if (body !== undefined) assert.equal(answer.body, body);
      if (type !== undefined) assert.equal(answer.type, type);
      if (status !== 200) assert.doesNotMatch(answer.body, /secret|note\.txt/);
      assert.equal(server.stderr(), '', 'nothing on standard error');
    });
  }

  // More clients than the server serves at once (32) connect and send
  // nothing: each is dropped after the server's timeout, the server never
  // holds a thread for more than 32 of them, and their threads end.
  test('drops clients that send nothing, with a thread for at most 32 at a time', async () => {
    const threadsBefore = threadCount(server.pid);
    let most = threadsBefore;
    let waiting = true;
    const silent = Array.from({ length: 40 }, () => new Promise((resolve, reject) => {
      const socket = connect(server.port, '127.0.0.1');
      socket.setTimeout(2 * kServer, () => socket.destroy(new Error('the server kept a silent client')));
      socket.on('error', reject);
      socket.on('close', resolve);
      socket.resume();
    }));
    const all = Promise.all(silent).finally(() => { waiting = false; });
    while (waiting) {
      most = Math.max(most, threadCount(server.pid));
      await Promise.race([all, new Promise((resolve) => setTimeout(resolve, 50))]);
    }
    await all;
    assert.ok(most <= threadsBefore + 32, `${most - threadsBefore} threads for the silent clients`);
    assert.equal((await request(server.port, '/')).status, 200);
    const deadline = Date.now() + kServer;
    while (threadCount(server.pid) > threadsBefore && Date.now() < deadline)
      await new Promise((resolve) => setTimeout(resolve, 50));
    // A thread of an earlier request may still have been ending when
    // threadsBefore was read: at most as many threads, not exactly as many.
    const left = threadCount(server.pid);
    assert.ok(left <= threadsBefore, `${left - threadsBefore} threads left for the silent clients`);
  });
});

describe('bad ports', () => {
  const ports = [
    { name: 'a word', port: async () => 'abc', says: /^web_serve\.py: "abc" is not a port: give a whole number from 0 to 65535/ },
    { name: 'a number above 65535', port: async () => '65536', says: /^web_serve\.py: "65536" is not a port/ },
    { name: 'a port in use', port: null, says: /^web_serve\.py: port \d+ on 127\.0\.0\.1 cannot be used: Address already in use\n$/ },
  ];

  // Runs fn with each case's port, a busy one held for the case that needs it.
  async function withPort(port, fn) {
    return port ? fn(await port()) : withBusyPort((busy) => fn(String(busy)));
  }

  for (const { name, port, says } of ports) {
    test(`web_serve.py refuses ${name} in one line`, async () => {
      const result = await withPort(port, (value) => run('python3', [serveScript, folder, value]));
      assert.equal(result.code, 2);
      assert.equal(result.stdout, '');
      assert.match(result.stderr, says);
      assert.equal(result.stderr.trimEnd().split('\n').length, 1, result.stderr);
    });

    // Every tool web.sh runs before serving is a stand-in that notes its call:
    // a bad port must be refused before any of them.
    test(`web.sh refuses ${name} before building`, async () => {
      const bin = mkdtempSync(join(scratch, 'bin-'));
      const calls = join(bin, 'calls');
      writeFileSync(calls, '');
      for (const tool of ['emcmake', 'cmake', 'npm', 'dpkg-query', 'sudo', 'apt-get']) {
        writeFileSync(join(bin, tool), `#!/bin/sh\necho ${tool} >> "${calls}"\n`);
        chmodSync(join(bin, tool), 0o755);
      }
      const env = { ...process.env, PATH: `${bin}:${process.env.PATH}` };
      const result = await withPort(port, (value) => run('bash', [join(root, 'scripts/web.sh'), value], { env }));
      assert.notEqual(result.code, 0);
      assert.match(result.stderr, says);
      assert.equal(result.stderr.trimEnd().split('\n').length, 1, result.stderr);
      assert.equal(readFileSync(calls, 'utf8'), '', 'no tool ran');
    });
  }
});
