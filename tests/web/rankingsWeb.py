#!/usr/bin/env python3
"""The web files as a BBS's web site meets them.

  rankingsWeb.py json RANGEDOOR FIXTURE VERSION
      rangedoor /BULLETIN over the fixture's RANKS.CLV; RANKS.JSON is read
      strictly (UTF-8, JSON) and checked against its documented shape and
      the fixture's players.
  rankingsWeb.py browser RANGEDOOR FIXTURE OUTDIR
      the same RANKS.HTM opened in headless chromium: its DOM shows every
      row in order, with no script and nothing loaded from elsewhere; laid
      out at a phone's and at a desktop's width (read back through the
      browser's debugging pipe), every row of the rankings and of the hall
      of fame is there, each column's cells start at one x in all the
      tables, and nothing is wider than the screen; a screenshot at each
      width is saved in OUTDIR. Ends with 77 (skipped) where no browser can
      start.

The fixture's folder holds RANKS.CLV and beside it FAME.CLV (the hall of
fame) and CLAYV.CTL (the board's name).
"""
import fcntl
import html.parser
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

# The fixture's players as a browser and a JSON reader must show them.
EXPECTED = [
    (1, 9100, "<B>BOLD</B> & CO", "Crack Shot"),
    (2, 7000, "JOSÉ MÜLLER", "Sharpshooter"),
    (3, 5000, "O'BRIEN \"THE EYE\"", "Marksman <3"),
    (4, 3000, "ZOë STRAßE", "Novice"),
    (5, 0, "BACK\\SLASH", "Chump"),
    (6, -20, "&amp; </td><tr>", "Chump"),
]
# The fixture's hall of fame: each closed period's players, newest first.
EXPECTED_FAME = [
    [(1, 12000, "ANNIE OAKLEY", "Shows Potential"), (2, 800, "BUFFALO BILL CODY THE SECOND O", "Chump"),
     (3, -5, "X", "Chump")],
    [],
]
BOARD = "DARK_CELLAR"
SCREENS = (("phone", 390, 844), ("desktop", 1280, 800))


def fail(message):
    print("rankings web: " + message)
    sys.exit(1)


def write_files(rangedoor, fixture, folder):
    shutil.copy(fixture, os.path.join(folder, "RANKS.CLV"))
    for beside in ("FAME.CLV", "CLAYV.CTL"):
        shutil.copy(os.path.join(os.path.dirname(fixture), beside), os.path.join(folder, beside))
    done = subprocess.run([rangedoor, "/BULLETIN"], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        fail("rangedoor /BULLETIN ended with %d: %s" % (done.returncode, done.stderr))


def check_player_list(players, where):
    if not isinstance(players, list):
        fail(where + " is not a list")
    for player in players:
        if not isinstance(player, dict) or set(player) != {"rank", "score", "name", "title"}:
            fail("a record of %s has the keys %s" % (where, sorted(player) if isinstance(player, dict) else player))
        for key, kind in (("rank", int), ("score", int), ("name", str), ("title", str)):
            if type(player[key]) is not kind:
                fail("%s: %s is not a %s: %r" % (where, key, kind.__name__, player[key]))
    ranks = [player["rank"] for player in players]
    if ranks != list(range(1, len(players) + 1)):
        fail("%s's ranks are %s" % (where, ranks))


def check_json(rangedoor, fixture, version):
    with tempfile.TemporaryDirectory() as folder:
        write_files(rangedoor, fixture, folder)
        raw = open(os.path.join(folder, "RANKS.JSON"), "rb").read()
    try:
        data = json.loads(raw.decode("utf-8"), parse_constant=lambda name: fail("a bare " + name))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        fail("RANKS.JSON does not parse: %s" % error)
    if not isinstance(data, dict) or set(data) != {"game", "version", "made", "players", "hallOfFame"}:
        fail("the top level's keys are %s" % (sorted(data) if isinstance(data, dict) else type(data).__name__))
    if data["game"] != "Clayvorantis" or data["version"] != version:
        fail("game %r, version %r" % (data["game"], data["version"]))
    if not isinstance(data["made"], str) or not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", data["made"]):
        fail("made is %r" % data["made"])
    check_player_list(data["players"], "players")
    shown = [(p["rank"], p["score"], p["name"], p["title"]) for p in data["players"]]
    if shown != EXPECTED:
        fail("players differ:\n  %s\nexpected\n  %s" % (shown, EXPECTED))
    if not isinstance(data["hallOfFame"], list):
        fail("hallOfFame is not a list")
    for period in data["hallOfFame"]:
        if not isinstance(period, dict) or set(period) != {"closedOn", "players"}:
            fail("a hall of fame period is %r" % period)
        if not re.fullmatch(r"\d{4}-\d\d-\d\d", str(period["closedOn"])):
            fail("closedOn is %r" % period["closedOn"])
        check_player_list(period["players"], "a hall of fame period")
    print("rankings web: RANKS.JSON has its documented shape and the %d players in order" % len(shown))


class PageReader(html.parser.HTMLParser):
    """The tables' rows as cell texts, and what the page would load or run."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.row, self.cell = [], None, None
        self.scripts, self.loads, self.viewport = 0, [], False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script":
            self.scripts += 1
        for name in ("src", "href", "srcset", "data", "action", "poster"):
            if name in attrs:
                self.loads.append("%s %s=%s" % (tag, name, attrs[name]))
        if tag == "meta" and attrs.get("name") == "viewport":
            self.viewport = "width=device-width" in (attrs.get("content") or "")
        if tag == "tr":
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            if self.row:
                self.rows.append(tuple(self.row))
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def chromium_command():
    for candidate in (os.environ.get("CLAYV_CHROMIUM"), "/usr/bin/chromium", shutil.which("chromium")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def run_browser(browser, profile, arguments):
    command = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--hide-scrollbars",
               "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    try:
        return subprocess.run(command + arguments, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as error:
        print("rankings web: the browser did not run: %s" % error)
        return None


# What the browser laid out, asked through its debugging pipe (the page
# itself runs no script): each table's rows as cell texts with the x where
# each cell starts, the board's name, and how wide the page is drawn.
LAYOUT = r"""(() => {
  if (document.readyState !== 'complete' || !document.documentElement)
    return JSON.stringify({ready: document.readyState, tables: []});
  const tables = [...document.querySelectorAll('table')].map(table =>
    [...table.rows].map(row => [...row.cells].map(cell =>
      [cell.textContent, cell.getBoundingClientRect().left])));
  const board = document.querySelector('.board-name');
  return JSON.stringify({tables, board: board ? board.textContent : null,
    wide: document.documentElement.scrollWidth, screen: window.innerWidth,
    face: getComputedStyle(document.querySelector('td') || document.body).fontFamily,
    ready: document.readyState});
})()"""


class DebugPipe:
    """Chromium's DevTools protocol over --remote-debugging-pipe: messages
    are JSON ended by a NUL, read on descriptor 4 and written on 3."""

    def __init__(self, browser, profile, page, width, height):
        to_browser, self.out = os.pipe()
        self.inp, from_browser = os.pipe()

        def descriptors():
            high_in = fcntl.fcntl(to_browser, fcntl.F_DUPFD, 10)
            high_out = fcntl.fcntl(from_browser, fcntl.F_DUPFD, 10)
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        command = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                   "--user-data-dir=" + profile, "--remote-debugging-pipe",
                   "--window-size=%d,%d" % (width, height), page]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=descriptors, pass_fds=(3, 4))
        os.close(to_browser)
        os.close(from_browser)
        self.buffer, self.next_id = b"", 0

    def call(self, method, params=None, session=None, seconds=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + seconds
        while True:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                answer = json.loads(raw)
                if answer.get("id") == self.next_id:
                    if "error" in answer:
                        fail("the browser refused %s: %s" % (method, answer["error"]))
                    return answer["result"]
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.inp], [], [], left)[0]:
                fail("the browser did not answer %s" % method)
            chunk = os.read(self.inp, 65536)
            if not chunk:
                fail("the browser closed its debugging pipe at %s" % method)
            self.buffer += chunk

    def close(self):
        try:
            self.call("Browser.close", seconds=5)
        except SystemExit:
            pass
        os.close(self.out)
        os.close(self.inp)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def laid_out(browser, profile, page, width, height):
    pipe = DebugPipe(browser, profile, page, width, height)
    try:
        targets = pipe.call("Target.getTargets")["targetInfos"]
        pages = [t for t in targets if t["type"] == "page"]
        if not pages:
            fail("the browser opened no page")
        session = pipe.call("Target.attachToTarget", {"targetId": pages[0]["targetId"], "flatten": True})["sessionId"]
        # A headless window is at least 500 px wide: the phone's screen is
        # set as the page's viewport.
        pipe.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session)
        deadline = time.monotonic() + 30
        while True:
            done = pipe.call("Runtime.evaluate", {"expression": LAYOUT, "returnByValue": True}, session)
            if "exceptionDetails" in done or "value" not in done["result"]:
                fail("the layout could not be read: %s" % done)
            layout = json.loads(done["result"]["value"])
            if layout["ready"] == "complete" and layout["tables"]:
                return layout
            if time.monotonic() > deadline:
                fail("the page did not finish loading: %s" % layout["ready"])
            time.sleep(0.1)
    finally:
        pipe.close()


def check_layout(browser, profile, page, name, width, height):
    layout = laid_out(browser, profile, page, width, height)
    where = "at %s width (%d px)" % (name, width)
    if layout["screen"] != width:
        fail("%s the browser's screen is %s px" % (where, layout["screen"]))
    if layout["wide"] > width:
        fail("%s the page is %s px wide" % (where, layout["wide"]))
    if layout["board"] != BOARD:
        fail("%s the board's name is %r" % (where, layout["board"]))
    if "monospace" not in layout["face"]:
        fail("%s the cells are set in %s" % (where, layout["face"]))
    tables = layout["tables"]
    if len(tables) != 1 + len(EXPECTED_FAME):
        fail("%s %d tables" % (where, len(tables)))
    for table, players in zip(tables, [EXPECTED] + EXPECTED_FAME):
        shown = [tuple(text for text, _ in row) for row in table[1:]]
        wanted = [tuple(str(value) for value in player) for player in players]
        if shown != wanted:
            fail("%s a table's rows differ:\n  %s\nexpected\n  %s" % (where, shown, wanted))
    # One grid: the heads and every row of every table start each column at
    # the same x.
    columns = {}
    for table in tables:
        for row in table:
            if len(row) != 4:
                fail("%s a row of %d cells: %s" % (where, len(row), row))
            for index, (_, left) in enumerate(row):
                columns.setdefault(index, []).append(left)
    for index, lefts in sorted(columns.items()):
        if max(lefts) - min(lefts) > 0.5:
            fail("%s column %d starts at x %s" % (where, index + 1, sorted(set(lefts))))
    starts = [columns[index][0] for index in range(4)]
    if starts != sorted(starts) or len(set(starts)) != 4:
        fail("%s the columns start at %s" % (where, starts))
    print("rankings web: at %s width the %d tables' %d rows keep one grid, columns at x %s" %
          (name, len(tables), sum(len(t) for t in tables), [round(x, 1) for x in starts]))


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_browser(rangedoor, fixture, outdir):
    browser = chromium_command()
    if browser is None:
        print("rankings web: skipped, no chromium here")
        return SKIPPED
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        write_files(rangedoor, fixture, folder)
        page = "file://" + os.path.join(folder, "RANKS.HTM")
        profile = os.path.join(folder, "profile")
        os.mkdir(profile)
        done = run_browser(browser, profile, ["--dump-dom", page])
        if done is None or (done.returncode != 0 and not done.stdout):
            print("rankings web: skipped, the browser cannot start here")
            if done is not None:
                print(done.stderr.decode("utf-8", "replace")[-2000:])
            return SKIPPED
        reader = PageReader()
        reader.feed(done.stdout.decode("utf-8"))
        expected = [tuple(str(value) for value in row) for row in EXPECTED]
        expected += [tuple(str(value) for value in row) for period in EXPECTED_FAME for row in period]
        if reader.rows != expected:
            fail("the browser's rows differ:\n  %s\nexpected\n  %s" % (reader.rows, expected))
        if reader.scripts or reader.loads:
            fail("the page runs or loads something: %d scripts, %s" % (reader.scripts, reader.loads))
        if not reader.viewport:
            fail("the page has no viewport for phones")
        for name, width, height in SCREENS:
            check_layout(browser, profile, page, name, width, height)
        for name, width, height in SCREENS:
            shot = os.path.join(outdir, "RANKS-%s.png" % name)
            if os.path.exists(shot):
                os.remove(shot)
            done = run_browser(browser, profile, ["--screenshot=" + shot, "--window-size=%d,%d" % (width, height),
                                                  page])
            if done is None or png_size(shot) != (width, height):
                fail("no %dx%d screenshot at %s" % (width, height, shot))
            print("rankings web: screenshot at %s width: %s" % (name, shot))
    print("rankings web: the browser shows the %d rows in order, no script, nothing loaded" % len(expected))
    return 0


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("json", "browser"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, rangedoor, fixture, last = sys.argv[1:]
    rangedoor, fixture = os.path.abspath(rangedoor), os.path.abspath(fixture)
    if mode == "json":
        check_json(rangedoor, fixture, last)
        return 0
    return check_browser(rangedoor, fixture, last)


if __name__ == "__main__":
    sys.exit(main())
