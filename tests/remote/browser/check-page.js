// Checks the web remote page's script: its syntax with `node --check`, and that
// the page inserts no text as markup (no innerHTML, outerHTML,
// insertAdjacentHTML or document.write).
//
//   node check-page.js control/page/index.html

"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const html = fs.readFileSync(process.argv[2], "utf8");
const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
if (scripts.length !== 1) {
  console.log("FAIL expected one inline script, found " + scripts.length);
  process.exit(1);
}
const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "remote-page-")), "page.js");
fs.writeFileSync(file, scripts[0]);
try {
  execFileSync(process.execPath, ["--check", file], { stdio: "inherit" });
} catch (e) {
  console.log("FAIL node --check");
  process.exit(1);
} finally {
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
}
const markup = scripts[0].match(/\.(innerHTML|outerHTML|insertAdjacentHTML)\b|document\.write/g);
if (markup) {
  console.log("FAIL text inserted as markup: " + markup.join(", "));
  process.exit(1);
}
console.log("1 passed, 0 failed");
