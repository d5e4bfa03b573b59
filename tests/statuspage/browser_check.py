#!/usr/bin/python3
"""Opens the status page in headless Chromium (through chromedriver) while a run goes, and
checks what a person would see. Exits 0 when every check holds, 1 otherwise.

browser_check.py URL_WITH_TOKEN SAMPLE LINES SHOT_DIR [ja]
    SAMPLE: the sample id of the running line (a hostile one: it must show as text)
    LINES:  number of schedule lines
    ja:     the program runs in Japanese: check the page's language and take its pictures only
"""
import json
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

RUNNING_COLOUR = (211, 255, 241)


class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok:", what, flush=True)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,900",
                "--lang=en-US"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def text(driver, css):
    return driver.find_element(By.CSS_SELECTOR, css).text


def wait(driver, what, condition, timeout=20):
    try:
        WebDriverWait(driver, timeout, poll_frequency=0.2).until(lambda d: condition(d))
    except TimeoutException:
        raise CheckFailed("timed out: " + what)
    print("ok:", what, flush=True)


def rgb(css_colour):
    """(r, g, b) of "rgb(r, g, b)" or an opaque "rgba(r, g, b, 1)"."""
    inside = css_colour[css_colour.index("(") + 1:css_colour.index(")")]
    parts = [p.strip() for p in inside.split(",")]
    if len(parts) == 4 and float(parts[3]) != 1:
        return None
    return tuple(int(p) for p in parts[:3])


def no_alert(driver):
    try:
        driver.switch_to.alert
        return False
    except NoAlertPresentException:
        return True


def run(driver, url, sample, lines, shots):
    driver.get(url)
    check("token" not in driver.current_url, "the token left the address (%s)" % driver.current_url)

    wait(driver, "the schedule is shown",
         lambda d: len(d.find_elements(By.CSS_SELECTOR, "#lines tr")) == lines)
    wait(driver, "the run is shown as running",
         lambda d: "state-running" in d.find_element(By.ID, "state").get_attribute("class"))
    wait(driver, "the current line's sample is shown", lambda d: text(d, "#cur-sample") == sample)

    bar = driver.find_element(By.ID, "bar")
    check(int(bar.get_attribute("max")) == lines, "the progress bar counts the lines")
    check(" of %d lines done" % lines in text(driver, "#progress-text"),
          "progress text: " + text(driver, "#progress-text"))
    wait(driver, "remaining time and finish clock are shown",
         lambda d: "left, done at" in text(d, "#remaining"))

    running = driver.find_elements(By.CSS_SELECTOR, "#lines tr.line-running")
    check(len(running) == 1, "one line is coloured as running")
    check(rgb(running[0].value_of_css_property("background-color")) == RUNNING_COLOUR,
          "its colour is the main window's running colour")
    cells = running[0].find_elements(By.TAG_NAME, "td")
    check(cells[2].text == sample, "the running line shows the sample as text")

    # Shown as the characters it is made of: no element made from it, no script run.
    check(not driver.find_elements(By.CSS_SELECTOR, "body img"), "no element made from a text")
    check(no_alert(driver), "no script from a text ran")

    flags = driver.find_elements(By.CSS_SELECTOR, "#flags li")
    check(len(flags) == 12, "the twelve flags are shown")
    check(driver.find_elements(By.CSS_SELECTOR, "#flags li.on[data-name=InXAFSMeas]") or
          driver.find_elements(By.CSS_SELECTOR, "#flags li.on[data-name=TargetReady]"),
          "flags that are on are marked")
    check(text(driver, "#relay") == "Connected", "the relay's state is shown")
    check(len(driver.find_elements(By.CSS_SELECTOR, "#log li")) > 0, "log lines are shown")

    first = text(driver, "#updated")
    wait(driver, "the page refreshes itself", lambda d: text(d, "#updated") != first, 6)

    os.makedirs(shots, exist_ok=True)
    driver.set_window_size(1280, 900)
    time.sleep(0.5)
    driver.save_screenshot(os.path.join(shots, "status-page-desktop.png"))
    driver.set_window_size(390, 844)
    time.sleep(0.5)
    check(not driver.find_element(By.CSS_SELECTOR, "#schedule th.opt").is_displayed(),
          "the narrow layout leaves out the minor columns")
    driver.save_screenshot(os.path.join(shots, "status-page-phone.png"))
    driver.set_window_size(1280, 900)

    # The program stops answering: the page says so, and recovers when it answers again.
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*/api/status*"]})
    wait(driver, "the page says the program does not answer",
         lambda d: d.find_element(By.ID, "banner").is_displayed() and
         "has not answered since" in text(d, "#banner"), 10)
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
    wait(driver, "the page recovers", lambda d: not d.find_element(By.ID, "banner").is_displayed(),
         10)

    # Without the cookie the page is refused, and says how to get in again.
    driver.delete_all_cookies()
    wait(driver, "a refused page says so",
         lambda d: d.find_element(By.ID, "banner").is_displayed() and
         "Access refused" in text(d, "#banner"), 10)

    # What the script pulled from elsewhere or what the policy had to block.
    problems = [e["message"] for e in driver.get_log("browser")
                if "Content Security Policy" in e["message"] or "Refused to" in e["message"]]
    check(not problems, "nothing blocked by the content security policy " + json.dumps(problems))


def run_japanese(driver, url, sample, lines, shots):
    driver.get(url)
    wait(driver, "the schedule is shown",
         lambda d: len(d.find_elements(By.CSS_SELECTOR, "#lines tr")) == lines)
    wait(driver, "the page is in Japanese",
         lambda d: d.find_element(By.TAG_NAME, "html").get_attribute("lang") == "ja")
    check(text(driver, "#state") == "実行中", "the run state in Japanese: " + text(driver, "#state"))
    check(text(driver, "#cur-sample") == sample, "the sample is still shown as text")
    check(not driver.find_elements(By.CSS_SELECTOR, "body img"), "no element made from a text")
    time.sleep(0.5)
    driver.save_screenshot(os.path.join(shots, "status-page-desktop-ja.png"))
    driver.set_window_size(390, 844)
    time.sleep(0.5)
    driver.save_screenshot(os.path.join(shots, "status-page-phone-ja.png"))


def main():
    url, sample, lines, shots = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    japanese = len(sys.argv) > 5 and sys.argv[5] == "ja"
    with tempfile.TemporaryDirectory() as profile:
        driver = start_browser(profile)
        try:
            (run_japanese if japanese else run)(driver, url, sample, lines, shots)
        except CheckFailed as e:
            print("FAILED:", e, flush=True)
            try:
                print(driver.find_element(By.TAG_NAME, "body").get_attribute("outerHTML")[:4000])
            except Exception:
                pass
            return 1
        finally:
            driver.quit()
    print("all checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
