#!/usr/bin/python3
"""Minutes since 1968 of the acquisition-date tests
(tests/vamas/VamasBlockAcquisitionTest.cpp): days counted from 1967-12-31,
so that 1 January 1968 is day 1, valid from 1901 to 2099.

Run: python3 tests/tools/acquisition_minutes_reference.py
"""
from datetime import datetime

ORIGIN = datetime(1967, 12, 31)
for stamp in [(1970, 3, 1, 0, 0, 0), (1972, 2, 1, 12, 30, 30), (2024, 3, 1, 8, 5, 0), (1968, 1, 1, 0, 0, 0)]:
    print(stamp, (datetime(*stamp) - ORIGIN).total_seconds() / 60.0)
