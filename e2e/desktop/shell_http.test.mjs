// The HTTP plugin in the real program: a loopback server admitted to the scope for this run
// only (--test-http-scope, honoured together with --automation) answers through the bridge;
// addresses outside the scope are refused before any traffic.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { startApp, invokeInPage, programPath } from "../lib/app.mjs";

function countingServer(handler) {
  const server = createServer((request, response) => {
    server.hits += 1;
    handler(request, response);
  });
  server.hits = 0;
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let app;
let inScope;
let outOfScope;

before(async () => {
  inScope = await countingServer((request, response) => {
    if (request.url === "/downloads/version.json") {
      response.writeHead(200, { "content-type": "application/json", "x-rota": "yes" });
      response.end(JSON.stringify({ version: "1.2.0", notes: "Grüße — ✓" }));
    } else {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("missing");
    }
  });
  outOfScope = await countingServer((request, response) => response.end("should not be reached"));
  app = await startApp({ args: [`--test-http-scope=http://127.0.0.1:${inScope.address().port}/`] });
});

after(async () => {
  await app?.stop();
  inScope?.close();
  outOfScope?.close();
});

test("a fetch inside the widened scope round-trips through the bridge", async () => {
  const url = `http://127.0.0.1:${inScope.address().port}/downloads/version.json`;
  const reply = await invokeInPage(app.session, "plugin:http|fetch", { url, method: "GET", maxRedirections: 10 });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  assert.equal(reply.value.status, 200);
  assert.deepEqual(JSON.parse(reply.value.body), { version: "1.2.0", notes: "Grüße — ✓" });
  const headers = Object.fromEntries(reply.value.headers.map(([name, value]) => [name.toLowerCase(), value]));
  assert.equal(headers["x-rota"], "yes");

  const missing = await invokeInPage(app.session, "plugin:http|fetch", {
    url: `http://127.0.0.1:${inScope.address().port}/nothing`,
  });
  assert.equal(missing.ok, true);
  assert.equal(missing.value.status, 404);
});

test("addresses outside the scope are refused without any traffic", async () => {
  const before = inScope.hits;
  for (const url of [
    `http://127.0.0.1:${outOfScope.address().port}/downloads/version.json`,
    `http://localhost:${outOfScope.address().port}/`,
    "http://quenwick.example/downloads/dovanta/version.json",
    "https://quenwick.example.evil.test/",
    "file:///etc/passwd",
  ]) {
    const reply = await invokeInPage(app.session, "plugin:http|fetch", { url });
    assert.equal(reply.ok, false, url);
    assert.equal(reply.type, "string", url);
  }
  assert.equal(outOfScope.hits, 0);
  assert.equal(inScope.hits, before);
});

test("the test scope flag is ignored without --automation", async () => {
  const child = spawn(programPath(), [`--test-http-scope=http://127.0.0.1:${inScope.address().port}/`], {
    env: { ...process.env, HOME: app.home },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const deadline = Date.now() + 60000;
  while (!stderr.includes("--test-http-scope") && Date.now() < deadline && child.exitCode === null) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  child.kill("SIGKILL");
  assert.match(stderr, /--test-http-scope is ignored without --automation/);
});
