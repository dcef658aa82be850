#!/usr/bin/env python3
"""The web files as a BBS's web site meets them.

  rankingsWeb.py json RANGEDOOR FIXTURE VERSION
      rangedoor /BULLETIN over the fixture's RANKS.CLV; RANKS.JSON is read
      strictly (UTF-8, JSON) and checked against its documented shape and
      the fixture's players.
  rankingsWeb.py browser RANGEDOOR FIXTURE OUTDIR
      the same RANKS.HTM opened in headless chromium: its DOM shows every
      row in order, with no script and nothing loaded from elsewhere; a
      screenshot at a phone's and at a desktop's width is saved in OUTDIR.
      Ends with 77 (skipped) where no browser can start.
"""
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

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


def fail(message):
    print("rankings web: " + message)
    sys.exit(1)


def write_files(rangedoor, fixture, folder):
    shutil.copy(fixture, os.path.join(folder, "RANKS.CLV"))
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
        if reader.rows != expected:
            fail("the browser's rows differ:\n  %s\nexpected\n  %s" % (reader.rows, expected))
        if reader.scripts or reader.loads:
            fail("the page runs or loads something: %d scripts, %s" % (reader.scripts, reader.loads))
        if not reader.viewport:
            fail("the page has no viewport for phones")
        for name, width, height in (("phone", 390, 844), ("desktop", 1280, 800)):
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
