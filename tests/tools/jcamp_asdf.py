#!/usr/bin/env python3
"""Encodes an ordinate list in the JCAMP-DX ASDF forms (AFFN, PAC, SQZ,
DIF with the Y check, DIFDUP) as the public JCAMP-DX specification
(McDonald and Wilks, Appl. Spectrosc. 42 (1988) 151) defines them. The
lines it prints are pasted into tests/convert/JcampTest.cpp, whose decoder
must give back the same ordinates.
"""

Y = [0, 0, 0, 5, 12, 30, 30, 30, 30, -4, -25, -25, 100, 1234, 1233, 1232, 1232, 1232, 7, -9]
X0, DX, PER_LINE = 119, -1, 6


def sqz(v):
    s = str(abs(v))
    first = int(s[0])
    c = "@" if first == 0 else (chr(ord("A") + first - 1) if v >= 0 else chr(ord("a") + first - 1))
    return c + s[1:]


def dif(d):
    s = str(abs(d))
    first = int(s[0])
    c = "%" if first == 0 else (chr(ord("J") + first - 1) if d >= 0 else chr(ord("j") + first - 1))
    return c + s[1:]


def dup(count):
    s = str(count)
    first = int(s[0])
    return ("s" if first == 9 else chr(ord("S") + first - 1)) + s[1:]


def lines_plain(form):
    out = []
    for i in range(0, len(Y), PER_LINE):
        chunk = Y[i:i + PER_LINE]
        if form == "AFFN":
            out.append(" ".join([str(X0 + i * DX)] + [str(v) for v in chunk]))
        elif form == "PAC":
            out.append(str(X0 + i * DX) + "".join(("+" if v >= 0 else "") + str(v) for v in chunk))
        else:
            out.append(str(X0 + i * DX) + "".join(sqz(v) for v in chunk))
    return out


def lines_dif(with_dup):
    out = []
    i = 0
    while i < len(Y) - 1:
        last = min(i + PER_LINE, len(Y) - 1)
        tokens = [sqz(Y[i])] + [dif(Y[k] - Y[k - 1]) for k in range(i + 1, last + 1)]
        if with_dup:
            packed = []
            for t in tokens:
                if packed and packed[-1][0] == t and not t[0] in "@ABCDEFGHIabcdefghi":
                    packed[-1][1] += 1
                else:
                    packed.append([t, 1])
            tokens = [t + (dup(n) if n > 1 else "") for t, n in packed]
        out.append(str(X0 + i * DX) + "".join(tokens))
        i = last
    # The last line ends with the last ordinate: the Y check repeats it.
    out.append(str(X0 + (len(Y) - 1) * DX) + sqz(Y[-1]))
    return out


if __name__ == "__main__":
    print("Y =", Y)
    for form in ("AFFN", "PAC", "SQZ"):
        print(form, lines_plain(form))
    print("DIF", lines_dif(False))
    print("DIFDUP", lines_dif(True))
