#!/usr/bin/env python3
"""Unpacks a WOFF2 font into a plain TrueType/OpenType file.

The icon styles ship as WOFF2 only; the browser embeds them unpacked, since
not every platform's font loader reads WOFF2.
Usage: unpack_woff2.py IN.woff2 OUT.ttf
"""
import sys

from fontTools.ttLib import TTFont


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    font = TTFont(sys.argv[1])
    font.flavor = None
    font.save(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
