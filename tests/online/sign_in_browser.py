#!/usr/bin/python3
"""Follows the sign-in in Debian's chromium, headless, through chromedriver
(chromium-driver and python3-selenium), the way a user would.

  sign_in_browser.py ADDRESS SPKI CHOICE [--probe]

ADDRESS is the authorisation address the program opened, SPKI the base64
SHA-256 of the test server's key (the only certificate the browser is told to
trust beyond its own), CHOICE the button to press ("allow" or "deny"). With
--probe an idle connection to the program's loopback port is opened first and
held, as a browser's early probing connection would be. Prints "PAGE <text>"
(the page the browser ends on), with --probe "PROBE <status line>" (what the
idle connection was answered), and then "PASS", or "FAIL <reason>". The whole
run, browser and driver included, ends within LIMIT_S.
"""

import os
import signal
import socket
import sys
import threading
import time
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

LIMIT_S = 100
STEP_S = 40


class Failure(Exception):
    pass


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def descendants(pid):
    """Every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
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


def wait_until(what, predicate):
    end = time.monotonic() + STEP_S
    while True:
        try:
            value = predicate()
            if value:
                return value
        except WebDriverException:
            pass
        if time.monotonic() > end:
            raise Failure(what + " not seen within %d s" % STEP_S)
        time.sleep(0.05)


def drive(driver, address, choice, probe):
    driver.get(address)
    button = wait_until("the %s button" % choice, lambda: driver.find_elements(By.ID, choice))[0]
    button.click()
    wait_until("the program's page",
               lambda: driver.current_url.startswith("http://127.0.0.1:")
               and driver.execute_script("return document.readyState") == "complete"
               and driver.execute_script("return document.body ? document.body.innerText.trim() : ''"))
    say("PAGE " + " ".join(driver.execute_script("return document.body.innerText").split()))
    if probe is not None:
        # The program answered the idle connection when it gave up waiting on it.
        answer = probe.recv(256).decode(errors="replace")
        say("PROBE " + answer.split("\r\n")[0])


def main():
    address, spki, choice = sys.argv[1], sys.argv[2], sys.argv[3]
    probe = None
    if "--probe" in sys.argv[4:]:
        redirect = urllib.parse.parse_qs(urllib.parse.urlparse(address).query)["redirect_uri"][0]
        probe = socket.create_connection(("127.0.0.1", urllib.parse.urlparse(redirect).port), timeout=STEP_S)

    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage",
                "--ignore-certificate-errors-spki-list=" + spki):
        options.add_argument(arg)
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
    try:
        driver = webdriver.Chrome(service=service, options=options)
        state["driver"] = driver
        driver.set_page_load_timeout(STEP_S)
        drive(driver, address, choice, probe)
        say("PASS")
        status = 0
    except Failure as e:
        say("FAIL " + str(e))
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
        if probe is not None:
            probe.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
