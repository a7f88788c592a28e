#!/usr/bin/env python3
"""Writes seed inputs for the fuzz harnesses.

    make_seeds.py OUTDIR [--fixtures-only] [--wad PATH]

OUTDIR/open_wads, OUTDIR/levels and OUTDIR/prompt receive one file per seed:
small hand-made WADs and command scripts that each show one case, and, unless
--fixtures-only is given, Freedoom's levels cut out into small WADs of their
own (a main WAD holding one level, and the same level as a patch over it).
OUTDIR/textures receives a few of Freedoom's textures with their patches and
some flats, cut into small main WADs.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SEPARATOR = b"\n#PATCH#\n"  # between the main WAD and the patches of one input
NODES_SEPARATOR = b"\n#NODES#\n"  # before the node builder's output (levels harness)
LEVEL_ENTRIES = ["THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                 "NODES", "SECTORS", "REJECT", "BLOCKMAP"]


def name8(name):
    raw = name.encode("ascii")[:8]
    return raw + b"\0" * (8 - len(raw))


def wad(kind, entries):
    """A WAD file: header, the entries' data from offset 12, then the directory."""
    data = b""
    directory = b""
    for name, body in entries:
        start = 12 + len(data) if body else 0
        directory += struct.pack("<ii", start, len(body)) + name8(name)
        data += body
    return kind.encode() + struct.pack("<ii", len(entries), 12 + len(data)) + data + directory


def level(marker, things=b"", linedefs=b"", sidedefs=b"", vertexes=b"", segs=b"",
          ssectors=b"", nodes=b"", sectors=b"", reject=b"", blockmap=b""):
    bodies = [things, linedefs, sidedefs, vertexes, segs, ssectors, nodes, sectors, reject,
              blockmap]
    return [(marker, b"")] + list(zip(LEVEL_ENTRIES, bodies))


def s16(*values):
    return struct.pack("<%dh" % len(values), *values)


def small_level(marker, shift=0):
    things = s16(shift, shift, 90, 1, 7) + s16(64, -64, 180, 3004, 7)
    linedefs = s16(0, 1, 1, 0, 0, 0, -1) + s16(1, 2, 0, 0, 0, 1, 0)
    sidedefs = (s16(0, 0) + name8("-") + name8("-") + name8("STARTAN3") + s16(0)) * 2
    vertexes = s16(-100, 50, 300, 50, 300, -200)
    segs = s16(0, 1, 0, 0, 0, 0) + s16(1, 2, 16384, 1, 1, 0)
    ssectors = s16(2, 0)
    nodes = bytes(28)
    sectors = s16(0, 128) + name8("FLOOR4_8") + name8("CEIL3_5") + s16(160, 0, 0)
    return level(marker, things, linedefs, sidedefs, vertexes, segs, ssectors, nodes, sectors,
                 b"\x00", bytes(8))


def rooms_level(marker, n):
    """A level of n by n square rooms, 128 units a side, each a sector of its
    own with its own floor height, walls between neighbours two-sided: small,
    and closed as real levels are, for the node builder to split."""
    def vertex(i, j):
        return j * (n + 1) + i
    vertexes = b"".join(s16(i * 128, j * 128) for j in range(n + 1) for i in range(n + 1))
    linedefs, sidedefs = b"", b""

    def side(sector, texture):
        return s16(0, 0) + name8(texture) + name8(texture) + name8("-") + s16(sector)

    def line(start, end, front, back):
        nonlocal linedefs, sidedefs
        first = len(sidedefs) // 30
        if back is None:
            sidedefs += s16(0, 0) + name8("-") + name8("-") + name8("STARTAN3") + s16(front)
            linedefs += s16(start, end, 1, 0, 0, first, -1)
        else:
            sidedefs += side(front, "STARTAN3") + side(back, "STARTAN3")
            linedefs += s16(start, end, 4, 0, 0, first, first + 1)

    def cell(i, j):
        return j * n + i if 0 <= i < n and 0 <= j < n else None
    for j in range(n + 1):  # east-west walls: the right side of an eastward line is south
        for i in range(n):
            below, above = cell(i, j - 1), cell(i, j)
            if below is None:
                line(vertex(i + 1, j), vertex(i, j), above, None)
            else:
                line(vertex(i, j), vertex(i + 1, j), below, above)
    for i in range(n + 1):  # north-south walls: the right side of a northward line is east
        for j in range(n):
            east, west = cell(i, j), cell(i - 1, j)
            if east is None:
                line(vertex(i, j + 1), vertex(i, j), west, None)
            else:
                line(vertex(i, j), vertex(i, j + 1), east, west)
    sectors = b"".join(s16(8 * ((k * 5) % 7), 160) + name8("FLOOR4_8") + name8("CEIL3_5") +
                       s16(160, 0, 0) for k in range(n * n))
    things = s16(64, 64, 90, 1, 7) + s16(128 * n - 64, 128 * n - 64, 180, 3004, 7)
    return level(marker, things, linedefs, sidedefs, vertexes, sectors=sectors)


def node_builder_output(entries):
    """What the node builder writes for a level (the marker and its ten
    entries) saved as the program saves it, or None without zdbsp."""
    builder = shutil.which("zdbsp")
    if not builder:
        return None
    record = {"THINGS": 10, "LINEDEFS": 14, "SIDEDEFS": 30, "VERTEXES": 4, "SEGS": 12,
              "SSECTORS": 4, "SECTORS": 26}
    saved = [(entries[0][0], b"")] + [
        (name, body[:len(body) // record[name] * record[name]] if name in record else body)
        for name, body in entries[1:]]
    with tempfile.TemporaryDirectory() as tmp:
        inp, out = os.path.join(tmp, "in.wad"), os.path.join(tmp, "out.wad")
        with open(inp, "wb") as f:
            f.write(wad("PWAD", saved))
        try:
            subprocess.run([builder, "-m", entries[0][0], "-R", "-q", "-o", out, inp],
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60, check=True)
            with open(out, "rb") as f:
                return f.read()
        except (OSError, subprocess.SubprocessError):
            return None


def with_builder_output(main_wad, entries):
    """A levels input whose level is saved as changed, with the node
    builder's real output; None without zdbsp."""
    built = node_builder_output(entries)
    return None if built is None else main_wad + NODES_SEPARATOR + built


def fixture_wads():
    """Main WADs (and main + patch inputs) that each show one case."""
    main = [("PLAYPAL", bytes(range(40)))] + small_level("E1M1") + small_level("E1M2", 32) + \
        [("LONGNAME", b"\xab" * 300), ("ENDOOM", b"\x01" * 17)]
    seeds = {
        "two_levels": wad("IWAD", main),
        "empty_directory": wad("IWAD", []),
        "empty_level": wad("IWAD", level("E1M1")),
        # THINGS of 25 bytes: two whole records and a rest.
        "uneven_things": wad("IWAD", level("E2M5", things=bytes(25), vertexes=s16(5, 5))),
        # Entries out of their usual order: found by name, copied by position.
        "shuffled_level": wad("IWAD", [("E1M1", b"")] + [
            (n, bytes(4 * (i + 1))) for i, n in enumerate(reversed(LEVEL_ENTRIES))]),
        # A marker with fewer than ten entries after it.
        "short_level": wad("IWAD", level("E1M1", things=bytes(10))[:6]),
        # 8-character names everywhere, no terminators.
        "long_names": wad("IWAD", [("ABCDEFGH", b"x" * 9), ("E1M1", b"")] +
                          level("E1M1", things=bytes(10))[1:] + [("ZZZZZZZZ", b"")]),
        # Two levels sharing entry names: each loads its own.
        "repeated_names": wad("IWAD", small_level("E1M1") + small_level("E3M9", 7)),
        # A vertex at the extremes of 16 bits.
        "extreme_vertexes": wad("IWAD", level("E1M1", vertexes=s16(-32768, 32767, 32767,
                                                                     -32768))),
    }
    # A DOOM II main WAD, and a level in Hexen's format (BEHAVIOR after the ten).
    seeds["doom2_levels"] = wad("IWAD", small_level("MAP01") + small_level("MAP32", 3))
    seeds["hexen_level"] = wad("IWAD", small_level("MAP01") + [("BEHAVIOR", bytes(16))])
    patch = wad("PWAD", small_level("E1M2", 99))
    inputs = {"main_" + k: v for k, v in seeds.items()}
    inputs["main_and_patch"] = seeds["two_levels"] + SEPARATOR + patch
    inputs["main_and_two_patches"] = seeds["two_levels"] + SEPARATOR + patch + SEPARATOR + \
        wad("PWAD", small_level("E1M2", 5))
    inputs["patch_not_understood"] = seeds["two_levels"] + SEPARATOR + \
        wad("PWAD", small_level("E1M2")[:10])
    inputs["patch_unknown_level"] = seeds["two_levels"] + SEPARATOR + \
        wad("PWAD", small_level("E3M3"))
    inputs["doom2_and_map_patch"] = seeds["doom2_levels"] + SEPARATOR + \
        wad("PWAD", small_level("MAP32", 11))
    inputs["doom_patch_over_doom2"] = seeds["doom2_levels"] + SEPARATOR + patch
    # PWADs of several levels and their own resources, merged into a main WAD
    # with namespaces.
    spaces = main + [("S_START", b""), ("TROOA1", b"s" * 12), ("TROOA2A8", b"s" * 12),
                     ("TROOB0", b"s" * 12), ("S_END", b""), ("P_START", b""),
                     ("P1_START", b""), ("WALL1", b"p" * 12), ("P1_END", b""), ("P_END", b""),
                     ("F_START", b""), ("FLOOR1", b"f" * 64), ("F_END", b"")]
    seeds["namespaces"] = wad("IWAD", spaces)
    resources = [("TEXTURE1", bytes(8)), ("PLAYPAL", bytes(40)), ("NEWLUMP", b"n" * 5),
                 ("FF_START", b""), ("FLOOR1", b"g" * 64), ("NEWFLAT", b"g" * 64),
                 ("FF_END", b""), ("SS_START", b""), ("TROOA0", b"t" * 12),
                 ("TROOB3", b"t" * 12), ("TROOC2C8", b"t" * 12), ("SS_END", b""),
                 ("PP_START", b""), ("WALL1", b"q" * 12), ("WALL2", b"q" * 12),
                 ("PP_END", b"")]
    inputs["pwad_levels_and_resources"] = seeds["namespaces"] + SEPARATOR + \
        wad("PWAD", small_level("E1M2", 3) + resources + small_level("E1M1", 4))
    inputs["pwad_other_formats"] = seeds["namespaces"] + SEPARATOR + \
        wad("PWAD", small_level("E1M1", 1) + [("BEHAVIOR", bytes(8))] +
            [("E1M2", b""), ("TEXTMAP", b"x" * 9), ("ENDMAP", b"")]) + SEPARATOR + \
        wad("PWAD", small_level("E1M1", 2))
    inputs["pwad_namespaces_without_main"] = seeds["two_levels"] + SEPARATOR + \
        wad("PWAD", resources) + SEPARATOR + wad("PWAD", resources[3:7])
    inputs["pwad_open_namespace"] = seeds["namespaces"] + SEPARATOR + \
        wad("PWAD", [("F_START", b""), ("X", b"x")])
    inputs["pwad_end_before_start"] = seeds["namespaces"] + SEPARATOR + \
        wad("PWAD", [("S_END", b""), ("S_START", b"")])
    return seeds, inputs


PROMPT_SCRIPTS = {
    "help": b"?\nQ\n",
    "wads_and_lists": b"w\nwads\nL MAIN.WAD\nM\nQUIT\n",
    "list_files": b"L MAIN.WAD LIST.TXT\nM MASTER.TXT\nD THINGS DUMP.TXT\nQ\n",
    "dumps": b"D THINGS\nD LONGNAME\nd e1m1\nD NOSUCH\nQ\n",
    "paging": b"M\nx\nD LONGNAME\ns\nL MAIN.WAD\nq\nQ\n",
    "build": b"B NEW.WAD\nB MAIN.WAD\nB\nQ\n",
    "build_pwad": b"#save\nE 1 1 P.WAD\nB REL.WAD PWAD\nB MAIN.WAD pwad\nW\nQ\n",
    "edit_checks": b"E\nE 1\nE 4 1\nE 1 0 X.WAD\nE 2X 3\nE 1 1\nE 1 1 main.wad\nQ\n",
    "edit": b"E 1 1 P.WAD\nE 1 2 P2.WAD\nQ\n",
    "edit_missing_level": b"E 3 9 P.WAD\n",
    "edit_save": b"#save\nE 1 1 P.WAD\nW\nL P.WAD\nE 1 1 P.WAD\nE 1 1 Q.WAD\nD THINGS\nB ALL.WAD\nQ\n",
    "edit_save_twice": b"#save\nE 1 2 A.WAD\nE 1 2 B.WAD\nM OUT.TXT\nL B.WAD X.TXT\nB A.WAD\n",
    "errors": b"\n   \nfoo\nWAD\nBU\nL\nL NOPE.WAD\nD\nQ\n",
    "open_names": b"L MAIN.WAD main.wad\nM ./MAIN.WAD\nD THINGS MAIN.WAD\nQ\n",
    "other_targets": b"M OUT.LNK\nL MAIN.WAD NULL.DEV\nB NULL.DEV\nD THINGS OUT.LNK\n"
                     b"#save\nE 1 1 OUT.LNK\nW\n",
    "linked_names": b"#save\nM LINK.WAD\nL MAIN.WAD HARD.WAD\nB LINK.WAD\nE 1 1 HARD.WAD\n"
                    b"D E1M1 link.wad\nE 1 2 LINK.WAD\nB HARD.WAD\n",
    "long_line": b"M " + b"A" * 200 + b"\nQ\n",
    "end_of_input": b"W",
    # The DOOM II main WAD: levels named by map number.
    "doom2_edit": b"#doom2\nE 1 P.WAD\nE 32 Q.WAD\nE 33\nE 0\nE 1 1\nP 1\nP 32\nP 2 X\nQ\n",
    "doom2_save": b"#doom2\n#save\nE 1 P.WAD\nW\nE 1 P.WAD\nE 2 P2.WAD\nL P2.WAD\nB ALL.WAD\n"
                  b"P 1\nQ\n",
}


KEYS_SEPARATOR = b"\n#KEYS#\n"  # between the WAD files and the editor session

# Editor sessions (fuzz/drivers.h, EditorSession): one byte per key, by its
# place in the harness's keys (0 Esc, 1 Enter, 2 Tab, 3 Shift-Tab, 4 F1,
# 5-8 arrows, 9 Ins, 10 Del, 11 Space, 12 +, 13 -, 14 c, 15-24 digits,
# 25 Backspace, 26 y, 27 n, ...; the editor's own table follows); 0xBE and
# 0xBF, then a key code of two bytes (high byte first), plain or with Shift
# held; a byte of 0xC0 and above is a mouse state, buttons in its low bits
# (0x08: the pointer outside the window), with two bytes of position after
# it.


def key(code, shifted=False):
    return bytes([0xBF if shifted else 0xBE, code >> 8, code & 0xFF])


CTRL_Z, CTRL_Y, CTRL_S = 0x2C1A, 0x1519, 0x1F13
EDITOR_SESSIONS = {
    # Every mode in turn, the property editor of each, back out.
    "modes": bytes([1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0]),
    # Insert, pick, drag and delete things; zoom out and in.
    "things": bytes([9, 8, 8, 9, 10, 13, 13, 12, 5, 5, 9, 11, 7, 9, 10, 0, 26]),
    # A mouse drag of a vertex, then a thing's type entered by number.
    "mouse": bytes([2, 2, 2, 0xC1, 128, 120, 0xC1, 140, 130, 0xC0, 140, 130, 3, 3, 3,
                    1, 1, 16, 17, 1, 0, 0]),
    # The help screen, the pointer moved by the keys.
    "help": bytes([4, 0, 14, 5, 5, 7, 7, 6, 8]),
    # Insert things, undo, redo (Ctrl-Y and Ctrl-Shift-Z), save with Ctrl-S;
    # drag a vertex, undo it, save again and leave with Q.
    "undo_save": bytes([9, 8, 8, 9, 5, 9]) + key(CTRL_Z) + key(CTRL_Z) + key(CTRL_Y) +
    key(CTRL_Z, True) + key(CTRL_S) + bytes([2, 2, 0xC1, 128, 120, 0xC1, 140, 130, 0xC0, 140, 130]) +
    key(CTRL_Z) + key(CTRL_S) + key(0x1071),
    # The keyboard pointer (K): the mouse states after it go unread.
    "keyboard": key(0x254B, True) + bytes([0xC1, 10, 10, 5, 5, 9, 0xC0, 20, 20, 7, 9, 10]) +
    key(CTRL_Z) + bytes([0xC9, 0, 0, 8, 8, 9]) + key(CTRL_S) + bytes([0, 26]),
}


def cut_levels(path):
    """Each level of a main WAD as its own small main WAD."""
    with open(path, "rb") as f:
        blob = f.read()
    count, dirstart = struct.unpack_from("<ii", blob, 4)
    entries = []
    for i in range(count):
        start, size, raw = struct.unpack_from("<ii8s", blob, dirstart + 16 * i)
        entries.append((raw.rstrip(b"\0").decode("latin-1"), blob[start:start + size]))
    levels = []
    for i, (name, _) in enumerate(entries):
        is_map = len(name) == 5 and name.startswith("MAP") and name[3:].isdigit()
        if ((len(name) == 4 and name[0] == "E" and name[2] == "M") or is_map) and \
                i + 10 < len(entries):
            levels.append((name, entries[i:i + 11]))
    return levels


def texture_cuts(path, picks):
    """Small main WADs of real textures: PLAYPAL, a TEXTURE1 holding the
    textures named in each pick, PNAMES with just their patches, those
    patches and a few flats."""
    with open(path, "rb") as f:
        blob = f.read()
    count, dirstart = struct.unpack_from("<ii", blob, 4)
    lumps, order = {}, []
    for i in range(count):
        start, size, raw = struct.unpack_from("<ii8s", blob, dirstart + 16 * i)
        name = raw.rstrip(b"\0").decode("latin-1")
        lumps[name] = blob[start:start + size]
        order.append(name)
    defs = {}
    for t in ("TEXTURE1", "TEXTURE2"):
        data = lumps.get(t, b"")
        for i in range(struct.unpack_from("<i", data)[0] if data else 0):
            at = struct.unpack_from("<i", data, 4 + 4 * i)[0]
            patches = struct.unpack_from("<h", data, at + 20)[0]
            defs[data[at:at + 8].rstrip(b"\0").decode("latin-1")] = data[at:at + 22 + 10 * patches]
    pnames = lumps["PNAMES"]
    flats = order[order.index("F_START") + 1:order.index("F_START") + 4]
    cuts = {}
    for label, names in picks.items():
        used, body, offsets = [], b"", []
        for n in names:
            d = bytearray(defs[n])
            for k in range(struct.unpack_from("<h", d, 20)[0]):
                number = struct.unpack_from("<h", d, 22 + 10 * k + 4)[0]
                pname = pnames[4 + 8 * number:12 + 8 * number].rstrip(b"\0").decode("latin-1")
                if pname.upper() not in used:
                    used.append(pname.upper())
                struct.pack_into("<h", d, 22 + 10 * k + 4, used.index(pname.upper()))
            offsets.append(4 + 4 * len(names) + len(body))
            body += bytes(d)
        texture1 = struct.pack("<i", len(names)) + b"".join(struct.pack("<i", o) for o in offsets) + body
        entries = [("PLAYPAL", lumps["PLAYPAL"][:768]), ("TEXTURE1", texture1),
                   ("PNAMES", struct.pack("<i", len(used)) + b"".join(name8(u) for u in used))]
        entries += [(u, lumps[u]) for u in used]
        entries += [("F_START", b"")] + [(f, lumps[f]) for f in flats if not f.endswith("_START")]
        entries += [("F_END", b"")]
        cuts[label] = wad("IWAD", entries)
    return cuts


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    out = args[0]
    fixtures_only = "--fixtures-only" in args
    wadpath = "/usr/share/games/doom/freedoom1.wad"
    if "--wad" in args:
        wadpath = args[args.index("--wad") + 1]

    def put(harness, name, data):
        os.makedirs(os.path.join(out, harness), exist_ok=True)
        with open(os.path.join(out, harness, name), "wb") as f:
            f.write(data)

    seeds, inputs = fixture_wads()
    for name, data in inputs.items():
        put("open_wads", name, data)
    for name, data in seeds.items():
        put("levels", name, data)
    for name in ("main_and_patch", "main_and_two_patches", "doom2_and_map_patch"):
        put("levels", name, inputs[name])
    # The node builder's output, real and as written for small levels.
    for name, entries in (("rooms2", rooms_level("E1M1", 2)), ("rooms5", rooms_level("MAP07", 5)),
                          ("two_lines", small_level("E1M1"))):
        main_wad = wad("IWAD", entries)
        rebuilt = with_builder_output(main_wad, entries)
        if rebuilt:
            put("levels", "nodes_" + name, rebuilt)
    for name, data in PROMPT_SCRIPTS.items():
        put("prompt", name, data)
    for name, data in seeds.items():
        for kname, keys in EDITOR_SESSIONS.items():
            put("editor", name + "_" + kname, data + KEYS_SEPARATOR + keys)

    if fixtures_only or not os.path.exists(wadpath):
        return
    # The texture harness: a few real textures of one or many patches.
    for name, data in texture_cuts(wadpath, {
            "one_patch": ["BIGDOOR2", "STARTAN3"],
            "many_patches": ["SW1COMP", "COMPSTA1", "TEKWALL1"]}).items():
        put("textures", "freedoom_" + name, data)
    for name, entries in cut_levels(wadpath):
        main_wad = wad("IWAD", entries)
        # Whole levels only where small (large inputs slow every run down);
        # every level also cut to its first records, which keeps real data.
        if len(main_wad) < 150000:
            put("levels", "freedoom_" + name, main_wad)
        # With the node builder's output, where the two stay small.
        if len(main_wad) < 60000:
            rebuilt = with_builder_output(main_wad, entries)
            if rebuilt and len(rebuilt) < 150000:
                put("levels", "nodes_freedoom_" + name, rebuilt)
        small = wad("IWAD", [(n, body[:1560]) for n, body in entries])
        put("levels", "freedoom_small_" + name, small)
        # The editor gets the small cuts: their records point past the ends
        # of the cut arrays, as damaged levels do.
        put("editor", "freedoom_small_" + name, small + KEYS_SEPARATOR +
            EDITOR_SESSIONS["modes" if name[3] in "1357" else "things"])
        # The open harness gets the level as a main WAD and as a patch over it;
        # the entry data matters little there, so only the smaller levels.
        if len(main_wad) < 120000:
            put("open_wads", "freedoom_" + name,
                main_wad + SEPARATOR + wad("PWAD", entries))


if __name__ == "__main__":
    main()
