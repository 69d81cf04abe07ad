"""Load for measuring the client: a large generated menu tree whose icons the client has
never seen, and icons that answer slowly."""

import string
import time

from . import documents

ENTRIES_PER_FOLDER = 20
TOOLBAR_EVERY = 4


def _letters(number):
    """0 -> "a", 25 -> "z", 26 -> "ba": icon names of letters only, as the icon addresses take."""
    letters = string.ascii_lowercase
    text = letters[number % 26]
    while number >= 26:
        number //= 26
        text = letters[number % 26] + text
    return text


def large_menu_tree(base, entries):
    """A "func" group of folders of ENTRIES_PER_FOLDER commands, `entries` commands in all.
    Every command has a menu icon of its own; every TOOLBAR_EVERY-th is also a toolbar
    button with a toolbar icon of its own."""
    folders = []
    for first in range(0, entries, ENTRIES_PER_FOLDER):
        children = []
        for number in range(first, min(first + ENTRIES_PER_FOLDER, entries)):
            name = "gen_" + _letters(number)
            entry = {
                "menu_id": "G%d" % number,
                "menu_title": "功能%d" % (number + 1),
                "menu_valid": "Y",
                "menu_type": "web",
                "menu_src": base + "/cbs/page.php?name=notice&entry=%d" % number,
                "menu_ico": base + "/ico/%s16.png" % name,
                "menu_toolbar": "N",
                "menu_toolbar_ico": "",
                "menu_toolbar_title": "",
                "menu_target": "",
            }
            if number % TOOLBAR_EVERY == 0:
                entry.update(menu_toolbar="Y", menu_toolbar_ico=base + "/ico/%s32.png" % name,
                             menu_toolbar_title="功能%d" % (number + 1))
            children.append(entry)
        folders.append({"menu_id": "GF%d" % first, "menu_title": "功能组%d" % (first // ENTRIES_PER_FOLDER + 1),
                        "menu_valid": "Y", "menu_type": "dir", "menu_ico": "", "children": children})
    return {"func": folders}


def menu_tree(base, behaviour):
    """The menu tree of a login reply: the generated one when the behaviour asks for it."""
    if behaviour.menu_entries > 0:
        return large_menu_tree(base, behaviour.menu_entries)
    service_base = "http://" + behaviour.service_host if behaviour.service_host else base
    return documents.menu_tree(base, behaviour.service_pages, service_base)


def pause_before_icon(behaviour):
    if behaviour.icon_latency > 0:
        time.sleep(behaviour.icon_latency)
