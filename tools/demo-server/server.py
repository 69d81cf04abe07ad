#!/usr/bin/env python3
"""Starts the demo back end; see README.md and "server.py --help"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from velmo_demo.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
