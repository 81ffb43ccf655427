#!/usr/bin/python3
"""Reference sequences of the random deviates (CRandom), from an independent
port of the generator rules: three linear congruential generators, a table of
98 slots refilled by index, Box-Muller with the second value held.

Run:  /usr/bin/python3 tests/tools/random_reference.py
The printed numbers are the tables in tests/multivariate/RandomTest.cpp.
"""
import math

M1, A1, C1 = 259200, 7141, 54773
M2, A2, C2 = 134456, 8121, 28411
M3, A3, C3 = 243000, 4561, 51349


class Ran:
    def __init__(self):
        self.seeded = False
        self.held = None

    def value(self):
        return (self.s1 + self.s2 / M2) / M1

    def uniform(self, seed):
        if seed > 0 or not self.seeded:
            self.seeded = True
            self.s1 = (C1 + seed) % M1          # Python's % is the floor rule
            self.s1 = (A1 * self.s1 + C1) % M1
            self.s2 = self.s1 % M2
            self.s1 = (A1 * self.s1 + C1) % M1
            self.s3 = self.s1 % M3
            self.table = []
            for _ in range(98):
                self.s1 = (A1 * self.s1 + C1) % M1
                self.s2 = (A2 * self.s2 + C2) % M2
                self.table.append(self.value())
        self.s1 = (A1 * self.s1 + C1) % M1
        self.s2 = (A2 * self.s2 + C2) % M2
        self.s3 = (A3 * self.s3 + C3) % M3
        j = math.floor(97 * ((self.s3 + self.s2 / M2) / M3))
        result = self.table[j]
        self.table[j] = self.value()
        return result

    def gaussian(self, seed):
        if self.held is not None:
            v, self.held = self.held, None
            return v
        u1 = self.uniform(seed)
        u2 = self.uniform(0 if seed > 0 else seed)
        L = -200.0 if u1 == 0.0 else math.log(u1)
        r = math.sqrt(-2.0 * L)
        theta = 8.0 * math.atan(1.0) * u2
        self.held = r * math.cos(theta)
        return r * math.sin(theta)


def show(name, values):
    print(f"{name}:")
    print("    " + ", ".join(repr(v) for v in values))


r = Ran()
show("uniform, first draws with seed 0", [r.uniform(0) for _ in range(8)])
r = Ran()
r.uniform(0)
show("uniform, restarted with seed 12345", [r.uniform(12345)] + [r.uniform(0) for _ in range(4)])
r = Ran()
show("uniform, first draw with seed -100000, then 0", [r.uniform(-100000)] + [r.uniform(0) for _ in range(2)])
r = Ran()
show("gaussian, seed 0", [r.gaussian(0) for _ in range(6)])
