#!/usr/bin/python3
# Drives the web remote's page in Debian's chromium, headless, through
# chromedriver (Debian's chromium-driver and python3-selenium), against a
# running program: REMOTE_URL (http://127.0.0.1:PORT), REMOTE_PIN, REMOTE_CODE
# (the one-time code of the window's QR code) and REMOTE_STRIP (the first
# strip's name, shown literally) come from the test.
# Lines "ASK <action>" on stdout ask the test to change the mixer or the
# server; "CHECK <what>" tells it what to verify now; the last line is "PASS"
# or "FAIL <reason>". The whole run, browser and driver included, ends within
# 55 s.

import os
import signal
import sys
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import JavascriptException, UnexpectedAlertPresentException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

LIMIT_S = 55

base = os.environ.get("REMOTE_URL", "")
pin = os.environ.get("REMOTE_PIN", "")
code = os.environ.get("REMOTE_CODE", "")
strip_name = os.environ.get("REMOTE_STRIP", "")

# Sockets opened by the page, so that the test can close them and refuse new
# ones; installed before the page's own script runs.
SOCKET_WRAPPER = r"""
(() => {
  const Real = window.WebSocket;
  window.__sockets = [];
  window.__refuseSockets = false;
  // While __holdIncoming is set, the page's socket messages wait in __heldMessages, in order,
  // as a slow network would keep them; __deliverHeld hands them over.
  window.__holdIncoming = false;
  window.__heldMessages = [];
  window.__deliverHeld = () => {
    window.__holdIncoming = false;
    window.__heldMessages.splice(0).forEach((m) => m());
  };
  // While __holdCloses is set, a socket's close reaches the page only at __deliverCloses; while
  // __holdAnswers is set, so does a request's answer at __deliverAnswers: either can then be
  // made to come first.
  window.__holdCloses = false;
  window.__heldCloses = [];
  window.__deliverCloses = () => {
    window.__holdCloses = false;
    window.__heldCloses.splice(0).forEach((c) => c());
  };
  window.__holdAnswers = false;
  window.__heldAnswers = [];
  window.__deliverAnswers = () => {
    window.__holdAnswers = false;
    window.__heldAnswers.splice(0).forEach((a) => a());
  };
  const RealRequest = window.XMLHttpRequest;
  window.XMLHttpRequest = function () {
    const x = new RealRequest();
    let handler = null;
    Object.defineProperty(x, "onreadystatechange", { get: () => handler, set: (h) => { handler = h; } });
    x.addEventListener("readystatechange", (e) => {
      const deliver = () => { if (handler) handler.call(x, e); };
      if (window.__holdAnswers && x.readyState === 4) window.__heldAnswers.push(deliver);
      else deliver();
    });
    return x;
  };
  window.WebSocket = function (url) {
    const ws = new Real(window.__refuseSockets ? url.replace(/\/ws\?/, "/nowhere?") : url);
    let handler = null, closeHandler = null;
    Object.defineProperty(ws, "onmessage", { get: () => handler, set: (h) => { handler = h; } });
    Object.defineProperty(ws, "onclose", { get: () => closeHandler, set: (h) => { closeHandler = h; } });
    ws.addEventListener("close", (e) => {
      const deliver = () => { if (closeHandler) closeHandler.call(ws, e); };
      if (window.__holdCloses) window.__heldCloses.push(deliver);
      else deliver();
    });
    ws.addEventListener("message", (m) => {
      window.__lastMessage = m.data;
      const deliver = () => { if (handler) handler.call(ws, m); };
      if (window.__holdIncoming) window.__heldMessages.push(deliver);
      else deliver();
    });
    window.__sockets.push(ws);
    return ws;
  };
  window.WebSocket.prototype = Real.prototype;
})();
"""

SHOWN = """return [document.getElementById("fval").textContent, document.getElementById("status").textContent,
  document.getElementById("pinMsg").textContent].join(" | ");"""


class Failure(Exception):
    pass


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def descendants(pid):
    """Every process below pid (children, their children and so on)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: the fields follow the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def kill_all(pids):
    for p in pids:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


class Page:
    """The browser tab, with alerts dismissed and recorded wherever one interrupts a command."""

    def __init__(self, driver):
        self.driver = driver
        self.alerts = []

    def call(self, fn, *args):
        while True:
            try:
                return fn(*args)
            except UnexpectedAlertPresentException as e:
                self.alerts.append(e.alert_text or "")

    def run(self, script, *args):
        return self.call(self.driver.execute_script, script, *args)

    def run_async(self, script, *args):
        return self.call(self.driver.execute_async_script, script, *args)

    def cdp(self, command, params):
        return self.call(self.driver.execute_cdp_cmd, command, params)

    def goto(self, url):
        self.call(self.driver.get, url)

    def url(self):
        return self.call(lambda: self.driver.current_url)

    def find(self, selector):
        return self.call(self.driver.find_elements, By.CSS_SELECTOR, selector)

    def wait_for(self, what, predicate, arg=None, timeout_ms=5000):
        """Polls predicate (a function's source taking arg) every 20 ms; the milliseconds it took. A
        predicate that throws (its element not there yet) counts as false."""
        start = time.monotonic()
        script = "return !!(" + predicate + ")(arguments[0]);"
        while True:
            try:
                if self.run(script, arg):
                    return (time.monotonic() - start) * 1000.0
            except JavascriptException:
                pass
            if (time.monotonic() - start) * 1000.0 > timeout_ms:
                try:
                    seen = self.run(SHOWN)
                except Exception:
                    seen = ""
                raise Failure("%s not seen within %d ms (the page shows %s)" % (what, timeout_ms, seen))
            time.sleep(0.02)

    def box(self, selector):
        return self.run("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                        "return { x: r.x, y: r.y, width: r.width, height: r.height };", selector)

    def mouse(self, kind, x, y, pressed):
        self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left" if pressed else "none",
                                              "buttons": 1 if pressed else 0, "clickCount": 1 if kind != "mouseMoved" else 0})

    def state_requests(self):
        """Requests for /api/state since the last call, from the driver's network log."""
        count = 0
        for entry in self.call(self.driver.get_log, "performance"):
            message = entry.get("message", "")
            if '"Network.requestWillBeSent"' in message and "/api/state" in message:
                count += 1
        return count


def drive(page):
    # An expired pairing code ends on the PIN screen with its message.
    page.goto(base + "/?pair=Expired42")
    page.wait_for("the expired-code message",
                  '() => document.getElementById("pinMsg").textContent === "Code expired. Scan again or type the PIN"')
    if "pair=" in page.url():
        raise Failure("the pairing code stayed in the address: " + page.url())
    size = page.run("return [window.innerWidth, window.innerHeight];")
    if size != [420, 820]:
        raise Failure("the page is %s, not 420 x 820" % size)
    heading = page.run('return document.querySelector("h1").textContent;')
    if heading != "ZANTU MIX REMOTE":
        raise Failure("heading " + str(heading))

    # The QR code's address signs the phone in, once.
    page.goto(base + "/?pair=" + code)
    page.wait_for("the connected header after the code", '() => document.getElementById("status").textContent === "connected"')
    page.run('localStorage.removeItem("zantumix_token");')
    page.goto(base + "/?pair=" + code)
    page.wait_for("the spent-code message",
                  '() => document.getElementById("pinMsg").textContent === "Code expired. Scan again or type the PIN"')

    def pair_by_pin():
        page.call(lambda: page.find("#pin")[0].send_keys(pin))
        page.call(lambda: page.find("#connect")[0].click())
        page.wait_for("the connected header", '() => document.getElementById("status").textContent === "connected"')
        page.wait_for("a socket", "() => window.__sockets.some((s) => s.readyState === 1)")

    pair_by_pin()

    # A strip's name is shown as text, never read as markup.
    page.wait_for("the strip name", '(n) => document.getElementById("fname").textContent === n', strip_name, 3000)
    if page.find("#faderBox img"):
        raise Failure("the strip name became an element")

    # Drag the fader cap to -10 dB (the middle of the travel), with the mixer's states held back
    # as a slow network would: those sent before the last move must not pull the cap back.
    page.run("window.__holdIncoming = true;")
    cap = page.box("#cap")
    track = page.box("#track")
    x, y = cap["x"] + cap["width"] / 2, cap["y"] + cap["height"] / 2
    target_y = track["y"] + track["height"] * 0.5
    page.mouse("mouseMoved", x, y, False)
    page.mouse("mousePressed", x, y, True)
    for k in range(1, 11):
        page.mouse("mouseMoved", x, y + (target_y - y) * k / 10, True)
        time.sleep(0.02)
    page.mouse("mouseReleased", x, target_y, True)
    shown = page.run('return document.getElementById("fval").textContent;')
    if shown != "-10.0":
        raise Failure("the dragged fader reads " + str(shown))
    shown = page.run("""
      const stale = JSON.parse(window.__lastMessage);
      stale.ch[0].fader = -3;
      window.__sockets.filter((s) => s.readyState === 1).pop().onmessage({ data: JSON.stringify(stale) });
      const shown = document.getElementById("fval").textContent;
      window.__deliverHeld();
      return shown;
    """)
    if shown != "-10.0":
        raise Failure("a state from before the release moved the fader to " + str(shown))
    say("CHECK fader -10")
    time.sleep(1.2)

    # The mixer's fader moves the page's.
    say("ASK fader -20")
    ms = page.wait_for("-20.0 in the page", '() => document.getElementById("fval").textContent === "-20.0"', None, 3000)
    if ms > 1000:
        raise Failure("-20.0 took %d ms" % ms)

    # A mute button on the first place lights when the mixer mutes its strip.
    first = page.run_async("""
      const done = arguments[arguments.length - 1];
      (async () => {
        const token = localStorage.getItem("zantumix_token");
        const state = await (await fetch("/api/state", { headers: { "X-Token": token } })).json();
        const ch = state.ch[0];
        const layout = { buttons: [{ l: "M", f: "", c: "red", m: "toggle", r: { k: "ch", t: ch.t, i: ch.i, p: "mute" }, v: 0 }] };
        await fetch("/api/layout", { method: "POST", headers: { "X-Token": token, "Content-Type": "application/json" }, body: JSON.stringify(layout) });
        return { t: ch.t, i: ch.i };
      })().then(done, (e) => done({ error: String(e) }));
    """)
    if not isinstance(first, dict) or "error" in first:
        raise Failure("the layout was not stored: " + str(first))
    page.goto(base + "/")
    page.wait_for("the mute button", """() => !!document.querySelector('.place[data-place="0"] .lb')""")
    if page.run("""return / lit/.test(document.querySelector('.place[data-place="0"]').className);"""):
        raise Failure("the mute button is lit before the mute")
    say("ASK mute %s %s" % (first["t"], first["i"]))
    ms = page.wait_for("the lit mute button", """() => / lit/.test(document.querySelector('.place[data-place="0"]').className)""",
                       None, 3000)
    if ms > 1000:
        raise Failure("the mute took %d ms to light" % ms)

    # Forgotten phones are signed out at once: the page says so and pairs again with the PIN.
    signed_out = '() => document.getElementById("pinMsg").textContent === "Signed out: pair again"'
    say("ASK forget")
    page.wait_for("the signed-out message", signed_out, None, 3000)
    if page.run('return localStorage.getItem("zantumix_token");') is not None:
        raise Failure("the forgotten token stayed in the page")
    page.call(lambda: page.find("#pin")[0].clear())
    pair_by_pin()

    # The sign-out told both ways, the refused request and the socket's 1008 close, in either
    # order: the page shows the sign-out reason, never the refusal's "PIN needed" over it.
    def press_first_place():
        place = page.box('.place[data-place="0"]')
        px, py = place["x"] + place["width"] / 2, place["y"] + place["height"] / 2
        page.mouse("mouseMoved", px, py, False)
        page.mouse("mousePressed", px, py, True)
        page.mouse("mouseReleased", px, py, True)

    for first in ("the refusal", "the close"):
        page.wait_for("the mute button", """() => !!document.querySelector('.place[data-place="0"] .lb')""")
        page.run("window.__holdCloses = true; window.__holdAnswers = %s;" % ("true" if first == "the close" else "false"))
        say("ASK forget")
        # The server has closed the socket; the page has not been told yet, so a press posts its
        # command with the forgotten token.
        page.wait_for("the socket closed", "() => window.__sockets[window.__sockets.length - 1].readyState === 3", None, 3000)
        press_first_place()
        if first == "the refusal":
            page.wait_for("the signed-out message after the refusal", signed_out, None, 3000)
            page.run("window.__deliverCloses();")
        else:
            page.wait_for("the refusal held", "() => window.__heldAnswers.length > 0", None, 3000)
            page.run("window.__deliverCloses();")
            page.wait_for("the signed-out message after the close", signed_out, None, 3000)
            page.run("window.__deliverAnswers();")
        time.sleep(0.3)
        shown = page.run("""return [document.getElementById("pinMsg").textContent, document.getElementById("pinScreen").style.display,
          localStorage.getItem("zantumix_token")];""")
        if shown != ["Signed out: pair again", "flex", None]:
            raise Failure("with %s first the page shows %s" % (first, shown))
        page.call(lambda: page.find("#pin")[0].clear())
        pair_by_pin()

    # A closed socket falls back to polling, which still follows the mixer.
    page.state_requests()
    page.wait_for("a socket", "() => window.__sockets.some((s) => s.readyState === 1)")
    page.run("window.__refuseSockets = true; window.__sockets.forEach((s) => s.close());")
    time.sleep(1.0)
    polls = page.state_requests()
    if polls < 3:
        raise Failure("only %d polls in the second after the socket closed" % polls)
    say("ASK fader -6")
    ms = page.wait_for("-6.0 while polling", '() => document.getElementById("fval").textContent === "-6.0"', None, 3000)
    if ms > 1000:
        raise Failure("-6.0 took %d ms while polling" % ms)

    # Back on a socket. Switched off, the remote tells the page why: within a second the page
    # shows the reason, reads offline, greys out and lets go of a drag it was in, so its fader
    # never shows a level the mixer did not take. Switched on again, it comes back by itself.
    page.run("window.__refuseSockets = false;")
    page.wait_for("a socket again", "() => window.__sockets.some((s) => s.readyState === 1)", None, 5000)
    reasons = {}
    for ask, reason in (("stop", "Web Remote is off"), ("quit", "Zantu Mix has quit")):
        before = page.run('return document.getElementById("fval").textContent;')
        cap = page.box("#cap")
        x, y = cap["x"] + cap["width"] / 2, cap["y"] + cap["height"] / 2
        page.mouse("mouseMoved", x, y, False)
        page.mouse("mousePressed", x, y, True)
        say("ASK " + ask)
        asked_at = time.monotonic()
        page.wait_for("the reason " + reason, '(r) => document.getElementById("reason").textContent === r', reason, 3000)
        reasons[ask] = (time.monotonic() - asked_at) * 1000.0
        if reasons[ask] > 1000:
            raise Failure("%s shown after %d ms" % (reason, reasons[ask]))
        shown = page.run("""return [document.getElementById("status").textContent, document.getElementById("app").className,
          getComputedStyle(document.querySelector("main")).pointerEvents, getComputedStyle(document.getElementById("reason")).display];""")
        if shown != ["offline", "down", "none", "block"]:
            raise Failure("while %s the page shows %s" % (reason, shown))
        for k in range(1, 11):
            page.mouse("mouseMoved", x, y + 30 * k, True)
            time.sleep(0.02)
        page.mouse("mouseReleased", x, y + 300, True)
        page.mouse("mousePressed", x, y + 120, True)
        page.mouse("mouseMoved", x, y + 200, True)
        page.mouse("mouseReleased", x, y + 200, True)
        after = page.run('return document.getElementById("fval").textContent;')
        if after != before:
            raise Failure("the greyed fader moved from %s to %s" % (before, after))
        say("ASK start")
        page.wait_for("the page back after " + ask,
                      '() => document.getElementById("status").textContent === "connected" && document.getElementById("app").className === ""'
                      ' && document.getElementById("reason").style.display === "none"', None, 5000)
        if page.run('return localStorage.getItem("zantumix_token");') is None:
            raise Failure("the page paired again after " + ask)
    say("ASK fader -12")
    ms = page.wait_for("-12.0 after coming back", '() => document.getElementById("fval").textContent === "-12.0"', None, 3000)
    if ms > 1000:
        raise Failure("-12.0 took %d ms after coming back" % ms)

    # Five wrong PINs lock the phone out; a code tried then shows the server's reason.
    tries = page.run_async("""
      const done = arguments[arguments.length - 1];
      (async () => {
        // The server is back once its icon answers (with no content and no token).
        for (let i = 0; i < 50; ++i) {
          try { if ((await fetch("/favicon.ico")).status === 204) break; } catch (e) {}
          await new Promise((r) => setTimeout(r, 100));
        }
        const codes = [];
        for (let i = 0; i < 6; ++i) {
          const r = await fetch("/api/auth", { method: "POST", headers: { "Content-Type": "application/json" },
                                               body: JSON.stringify({ pin: "000000" }) });
          codes.push(r.status);
        }
        return codes;
      })().then(done, (e) => done([String(e)]));
    """)
    if tries != [403] * 6:
        raise Failure("wrong PINs answered " + str(tries))
    page.run('localStorage.removeItem("zantumix_token");')
    page.goto(base + "/?pair=" + code)
    page.wait_for("the lock-out message", '() => document.getElementById("pinMsg").textContent === "Too many tries. Wait a minute."')
    page.run("return 0;")  # an alert still open is recorded by this last command
    if page.alerts:
        raise Failure("alerts: " + " | ".join(page.alerts))
    say("PASS reasons shown after %d ms (off) and %d ms (quit)" % (reasons["stop"], reasons["quit"]))


def main():
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage",
                "--window-size=420,820"):
        options.add_argument(arg)
    # Alerts are dismissed and reported on the command they interrupt, never left blocking the page.
    options.set_capability("unhandledPromptBehavior", "dismiss and notify")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(executable_path=os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver"), log_path=os.devnull)

    lock = threading.Lock()
    state = {"driver": None, "done": False}

    def processes():
        proc = getattr(service, "process", None)
        return (descendants(proc.pid) + [proc.pid]) if proc else []

    def watchdog():
        with lock:
            if state["done"]:
                return
            state["done"] = True
            say("FAIL the browser run took over %d s" % LIMIT_S)
            kill_all(processes())
            os._exit(1)

    timer = threading.Timer(LIMIT_S, watchdog)
    timer.daemon = True
    timer.start()
    status = 1
    left = []
    try:
        driver = webdriver.Chrome(service=service, options=options)
        state["driver"] = driver
        driver.set_script_timeout(10)
        page = Page(driver)
        # Headless windows have a least width above a phone's, so the page's area is set as well.
        page.cdp("Emulation.setDeviceMetricsOverride", {"width": 420, "height": 820, "deviceScaleFactor": 1, "mobile": False})
        page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": SOCKET_WRAPPER})
        drive(page)
        status = 0
    except Failure as e:
        say("FAIL " + str(e))
    except WebDriverException as e:
        say("FAIL " + type(e).__name__ + ": " + " ".join((e.msg or "").split()))
    except Exception as e:
        say("FAIL " + type(e).__name__ + ": " + " ".join(str(e).split()))
    finally:
        with lock:
            if state["done"]:
                return 1
            state["done"] = True
        timer.cancel()
        left = processes()
        if state["driver"] is not None:
            try:
                state["driver"].quit()
            except Exception:
                pass
        try:
            service.stop()
        except Exception:
            pass
        kill_all(p for p in left if os.path.exists("/proc/%d" % p))
    return status


if __name__ == "__main__":
    sys.exit(main())
