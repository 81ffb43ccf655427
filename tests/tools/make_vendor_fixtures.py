#!/usr/bin/env python3
"""Writes the binary fixtures of the vendor reader tests (tests/formats_vendor)
from the record layouts the readers follow.

    make_vendor_fixtures.py [OUTDIR]    (default tests/formats_vendor/data)

It also writes the seeds of the vendor binary fuzz target (fuzz/seeds/VendorBinary).

Px440 (.mpa): 1024-byte header, then per scan a 200-byte record and the
scan's 16-bit count words. 32-bit fields are two little-endian 16-bit words,
the most significant first; a count word is m * 2**e with m in bits 0-10,
e in bits 11-14 and the sign in bit 15.

Scienta DOS sets: SPECIFIC/<name> holds a 717-byte experiment record,
REGIONS/<name> 294-byte region records, RESULTS/<name> result records of
208 + 4n bytes padded to the next multiple of 128 (a whole 128 bytes when
already a multiple). Strings are a signed length byte and their characters.

Plinex dataset dumps (.pzr .cal .sal .mal .svd), describe files (.des) and
library dumps are text: numbered "key = value" entries (lists in braces,
blocks of lines in braces), written here from the entry tables.

SSI region folders: <stem>.mrs holds the header lines; <stem>/N.reg holds
key lines, a "!" line and the values in binary (little-endian; types 1-8:
int8, int16, int32, float32, float64, uint8, uint16, uint32).
"""
import os
import struct
import sys


def px_int32(value):
    raw = struct.pack('<i', value)
    return raw[2:4] + raw[0:2]


def px_count(value):
    """Shortest count word for an integer value (mantissa below 2048)."""
    sign = 0x8000 if value < 0 else 0
    m, e = abs(value), 0
    while m > 2047:
        assert m % 2 == 0, value
        m //= 2
        e += 1
    assert e < 16
    return sign | (e << 11) | m


def px_decode(word):
    v = (word & 0x7FF) << ((word >> 11) & 0xF)
    return -v if word & 0x8000 else v


def px_header(date=b'05-JAN-98', title=b'', scan_counts=(1, 0, 0, 0), work_function=450,
              regions=(), anode=b'AL', source=148660, mode=b'XPS', resolution=b'HI',
              magnification=b'LO', region_count=None):
    h = bytearray(1024)
    h[0:len(date)] = date
    h[130:130 + len(title)] = title
    struct.pack_into('<4h', h, 222, *scan_counts)
    struct.pack_into('<h', h, 330, work_function)
    struct.pack_into('<h', h, 332, len(regions) if region_count is None else region_count)
    for r, (species, start, step, time, scans, points) in enumerate(regions[:20]):
        base = 334 + 32 * r
        h[base + 1:base + 1 + len(species)] = species
        struct.pack_into('<hhxxxxxxxxhh', h, base + 12, step, time, scans, points)
        h[base + 28:base + 32] = px_int32(start)
    h[992:994] = anode
    h[994:998] = px_int32(source)
    h[998:998 + len(mode)] = mode
    h[1002:1004] = resolution
    h[1006:1008] = magnification
    return bytes(h)


def px_scan(etch_time, counts):
    record = bytearray(200)
    record[0:4] = px_int32(etch_time)
    return bytes(record) + b''.join(struct.pack('<H', w) for w in counts)


# Region records: species, start x100, step x100, region time, scans, points.
PX_REGIONS = ((b'C1s', 27800, 50, 40, 3, 4), (b'O1s', 95000, 25, 30, 0, 3), (b'Si2p', 138600, 100, 10, 2, 2))


def px_values(scan, region, points):
    """Counts of a region in a scan: small integers and the edge words."""
    return [px_count(100 * scan + 10 * region + i) for i in range(points)]


def write_px440(out):
    os.makedirs(out, exist_ok=True)

    def save(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    # Counts 2,0,1,0: three scans of three regions, XPS, no title.
    data = px_header(scan_counts=(2, 0, 1, 0), regions=PX_REGIONS)
    for k, etch in enumerate((0, 65538, 20)):
        data += px_scan(etch, [w for r, reg in enumerate(PX_REGIONS) for w in px_values(k, r, reg[5])])
    save('depth.mpa', data)

    # One region, a title, FRR (AES); the middle scan is marked -1 and has
    # no counts; the edge count words.
    edge = [0x0801, 0x7FFF, 0x8005, 0x0000]
    data = px_header(date=b'12-mar-03', title=b'Depth run', scan_counts=(3, 0, 0, 0), mode=b'FRR',
                     regions=PX_REGIONS[:1], resolution=b'ME', magnification=b'HI')
    data += px_scan(5, edge) + px_scan(-1, []) + px_scan(7, edge[::-1])
    save('title.mpa', data)
    assert [px_decode(w) for w in edge] == [2, 67076096, -5, 0]

    # Source fields with an anode code, and dates.
    for name, source, anode, mode, date in (
            ('al.mpa', 148660, b'XX', b'XPS', b'05-JAN-98'), ('al1485.mpa', 148500, b'XX', b'XPS', b'01-FEB-49'),
            ('mg.mpa', 125000, b'MG', b'XPS', b'01-DEC-50'), ('anode_al.mpa', 125000, b'AL', b'XPS', b'01-XYZ-10'),
            ('unknown.mpa', 125000, b'XX', b'XPS', b'01-JUN-10'), ('he1.mpa', 2121, b'XX', b'XPS', b'01-JUN-10'),
            ('he2.mpa', 4080, b'XX', b'XPS', b'01-JUN-10'), ('ag.mpa', 298420, b'XX', b'XPS', b'01-JUN-10'),
            ('mixed.mpa', 148660, b'AL', b'Frr', b'01-JUN-10')):
        data = px_header(date=date, source=source, anode=anode, mode=mode, regions=PX_REGIONS[2:])
        save(name, data + px_scan(0, [1, 2]))

    # Damage: counts cut short, more than 20 regions, scans beyond the file,
    # every scan empty.
    good = px_header(scan_counts=(1, 0, 0, 0), regions=PX_REGIONS)
    save('short_counts.mpa', good + px_scan(0, [1, 2, 3, 4, 5])[:-1])
    save('regions21.mpa', px_header(regions=PX_REGIONS, region_count=21) + px_scan(0, [1] * 9))
    save('scans_beyond.mpa', px_header(scan_counts=(32767, 32767, 0, 0), regions=PX_REGIONS) + px_scan(0, [1] * 9))
    save('no_scans.mpa', px_header(scan_counts=(0, 0, 0, 0), regions=PX_REGIONS))
    save('all_empty.mpa', px_header(scan_counts=(2, 0, 0, 0), regions=PX_REGIONS) + px_scan(-1, []) * 2)
    save('short_header.mpa', good[:500])


def lps(text, size):
    """A length byte and `size` characters."""
    if isinstance(text, int):
        return bytes([text]) + bytes(size)
    return bytes([len(text)]) + text.ljust(size, b'\0')[:size]


def dos_experiment(comments, date, names, region_count, description):
    r = struct.pack('<h', 0) + lps(b'SES', 12)
    r += b''.join(lps(c, 40) for c in comments)
    r += lps(b'x', 9) + struct.pack('<5h', *date)
    r += b''.join(lps(n, 12) for n in (list(names) + [b''] * 20)[:20])
    r += struct.pack('<h', region_count) + lps(description, 255)
    assert len(r) == 717
    return r


def dos_region(pass_energy, strength, scale, first, second, step, dwell, scans):
    r = bytearray(294)
    struct.pack_into('<h', r, 180, pass_energy)
    struct.pack_into('<d', r, 226, strength)
    struct.pack_into('<b', r, 234, scale)
    struct.pack_into('<4d', r, 236, first, second, step, dwell)
    struct.pack_into('<h', r, 268, scans)
    return bytes(r)


def dos_result(photon, counts, n=None):
    used = 208 + 4 * len(counts)
    r = bytearray(used + 128 - used % 128)
    struct.pack_into('<d', r, 174, photon)
    struct.pack_into('<h', r, 190, len(counts) if n is None else n)
    struct.pack_into('<%di' % len(counts), r, 208, *counts)
    return bytes(r)


def dos_counts(region, step, n):
    return [1000 * region + 100 * step + i - 50 for i in range(n)]


def write_dos(out):
    assert len(dos_result(0, [0] * 12)) == 384 and len(dos_result(0, [0] * 100)) == 640

    def save(folder, name, data):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        with open(os.path.join(out, folder, name), 'wb') as f:
            f.write(data)

    # DEPTH 0 30 4 over three regions: binding-energy limits, kinetic limits,
    # and a region with a bad name; photon energies pick the source labels.
    comments = (b'Sample A', b'', b'  Note  ', 255)
    save('set/SPECIFIC', 'run1', dos_experiment(comments, (1995, 7, 14, 9, 30), (b'C 1s', b' O 1s ', 255), 3,
                                                b'  DEPTH 0 30 4'))
    save('set/REGIONS', 'run1', dos_region(20, 250.0, 0, 280.0, 300.0, -0.1, 0.2, 3) +
         dos_region(50, 1e38, 1, 100.0, 150.0, 0.5, 0.1, 1) + dos_region(10, -1.0, 1, 5.0, 6.0, 1.0, 1.0, 2))
    photons = ((1486.6, 1486.6, 1486.6, 1486.6), (1486.0, 1252.0, 5947.5, 40.8), (21.5, 21.5, 21.5, 21.5))
    sizes = (12, 100, 1)
    save('set/RESULTS', 'run1', b''.join(dos_result(photons[i][j], dos_counts(i, j, sizes[i]))
                                         for i in range(3) for j in range(4)))

    # TEMPERATURE: no variable, one record per region; folders in other cases.
    save('case/Specific', 'run2', dos_experiment((b'', b'', b'', b''), (2001, 1, 2, 3, 4), (b'Au 4f', b'Ag 3d'), 2,
                                                 b'TEMPERATURE 20 5 3'))
    save('case/regions', 'run2', dos_region(10, 0.0, 1, 80.0, 90.0, 0.25, 0.5, 1) * 2)
    save('case/Results', 'run2', dos_result(1253.6, [1, 2, 3]) + dos_result(1253.6, [4, 5, 6])[:220])

    # Damage: the regions file ends inside the second region; a point count
    # of 0 in the second record; a short experiment record.
    save('short/SPECIFIC', 'run3', dos_experiment((b'', b'', b'', b''), (2001, 1, 2, 3, 4), (b'A', b'B'), 2, b'x'))
    save('short/REGIONS', 'run3', dos_region(10, 0.0, 1, 80.0, 90.0, 0.25, 0.5, 1) + bytes(100))
    save('short/RESULTS', 'run3', dos_result(1486.6, [7, 8]) * 2)
    save('badcount/SPECIFIC', 'run4', dos_experiment((b'', b'', b'', b''), (2001, 1, 2, 3, 4), (b'A',), 1,
                                                     b'ANGLE 10 5 2'))
    save('badcount/REGIONS', 'run4', dos_region(10, 0.0, 1, 80.0, 90.0, 0.25, 0.5, 1))
    save('badcount/RESULTS', 'run4', dos_result(1486.6, [7, 8]) + dos_result(1486.6, [7, 8], n=0))
    save('truncated/SPECIFIC', 'run5', dos_experiment((b'',) * 4, (2001, 1, 2, 3, 4), (b'A',), 1, b'x')[:700])
    os.makedirs(os.path.join(out, 'truncated/REGIONS'), exist_ok=True)
    os.makedirs(os.path.join(out, 'truncated/RESULTS'), exist_ok=True)


SSI_FORMATS = {1: 'b', 2: 'h', 3: 'i', 4: 'f', 5: 'd', 6: 'B', 7: 'H', 8: 'I'}


def ssi_region(keys, kind, values):
    text = ''.join(line + '\n' for line in keys)
    return text.encode() + struct.pack('<%d%s' % (len(values), SSI_FORMATS[kind]), *values)


def ssi_values(kind):
    if kind in (1, 2, 3, 4, 5):
        return [-1, 0, 1, 100, 120] if kind != 3 else [-70000, 0, 1, 100, 70000]
    return [0, 1, 2, 200, 250] if kind != 8 else [0, 1, 2, 70000, 4000000000]


def write_ssi(out):
    def save(name, data):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    # Three regions; the second fails (version 3); the third has a "!" line
    # before its point count, a start line indented by two blanks and a
    # helium excitation energy.
    save('run.mrs', 'file_version= 1\ndesc=Oxide film\noper=Ann\nfile_path=C:\\data\n'
         'file_name=Si wafer\nregions= 3\ndesc2=Batch 7\nregions= 9\n')
    save('run/1.reg', ssi_region(['file_version= 2', 'type= 2', 'start=Tue Mar 02 10:15:30 1999',
                                  'region=Si 2p region', 'pass_ev= 50', 'lo_be= 280', 'up_be= 300',
                                  'array_size= 21', 'scan_total= 4', 'det_ms= 100', 'ref_ev= 1486.6',
                                  'fgeV= 4', 'aperture= 0', '!'], 2, list(range(21))))
    save('run/2.reg', ssi_region(['file_version= 3', 'type= 2', 'lo_be= 1', 'up_be= 2', 'array_size= 2',
                                  'scan_total= 1', '!'], 2, [5, 6]))
    save('run/3.reg', ssi_region(['file_version= 2', 'type= 4', '  start=Tue Mar 02 10:15:30 1999',
                                  'region=O 1s', 'ref_ev= 21.2', 'aperture= 2', 'lo_be= 0', 'up_be= 10', '!',
                                  'array_size= 5', 'scan_total= 1', 'pass_ev= fast', '!'], 4, [1.5, 2.5, 3.5, 4.5, 5.5]))

    # One region of each binary type.
    save('types.mrs', 'file_version= 1\nregions= 8\n!\n')
    for kind in range(1, 9):
        save('types/%d.reg' % kind, ssi_region(['file_version= 2', 'type= %d' % kind, 'region=T%d' % kind,
                                                'lo_be= 0', 'up_be= 4', 'array_size= 5', 'scan_total= 1',
                                                'ref_ev= 1000', '!'], kind, ssi_values(kind)))

    # The header file ends before the regions; a region cut inside its values.
    save('short.mrs', 'file_version= 1\nregions= 1\n!\n')
    save('short/1.reg', ssi_region(['file_version= 2', 'type= 3', 'lo_be= 0', 'up_be= 4', 'array_size= 5',
                                    'scan_total= 1', '!'], 3, [1, 2, 3, 4, 5])[:-3])


def rbd_record(element, region, regions, cycle, cycles, kind, xs, ys, extra='', meta=()):
    lines = ['Element %s ; Region %d of %d ; Depth Cycle %d of %d ; Time Per Step 100; Sweeps 2 ; %s%s'
             % (element, region, regions, cycle, cycles, kind, extra)]
    lines += list(meta)
    lines += ['%g\t%g' % (x, y) for x, y in zip(xs, ys)]
    return '\n'.join(lines) + '\n\n'


def write_rbd(out):
    """RBD text exports: a depth profile of XPS spectra, Auger and SIMS
    records, an export short of records, a dynamic SIMS table and a folder."""
    def save(name, text):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', newline='\n') as f:
            f.write(text)

    # 3 cycles of 2 regions: binding energies fall into kinetic energies,
    # kinetic energies stay; cycles 1, 2, 3 carry 0, 0 and 30 s.
    text = 'Depth Cycles 3 ; Regions 2 ; SputterTime Interval 30 ; \nRun 12\n'
    for cycle in (1, 2, 3):
        meta = ('Sample Properties V1:', '  Wafer 7  ') if cycle == 1 else ()
        text += rbd_record('C 1s', 1, 2, cycle, 3, 'XPS ;', [1000, 999.5, 999], [10 * cycle, 11, 12], meta=meta)
        text += rbd_record('', 2, 2, cycle, 3, 'XPS ;', [100, 100.5, 101, 101.5], [1, 2, 3, cycle])
    save('xps.txt', text)
    # Photon energy on a record line, Auger direct and differentiated, SIMS.
    text = 'Cycles 1 ; Regions 4 ; \nSample Properties V1:\nSteel\n'
    text += rbd_record('Mg', 1, 4, 1, 1, 'XPS ;', [10, 11, 12], [5, 6, 7], ' Photon Energy 1253.6 ;')
    text += rbd_record('Fe', 2, 4, 1, 1, 'AES ;', [700, 701, 702, 703], [100, 100, 100, 100])
    text += rbd_record('Fe', 3, 4, 1, 1, 'AES ;', [700, 701, 702, 703, 704, 705], [0, 0, 5, -5, 10, -10])
    text += rbd_record('Si', 4, 4, 1, 1, 'SIMS ;', [27, 28, 29], [7, 8, 9], meta=('positive ions',))
    save('kinds.txt', text)
    # Two records of 2 x 2 positions, one outside the positions.
    text = 'Element O 1s ; Region 1 of 2 ; Depth Cycle 1 of 2 ; Time Per Step 50; Sweeps 1 ; XPS ;\n1\t2\n2\t3\n\n'
    text += rbd_record('N 1s', 5, 2, 1, 2, 'XPS ;', [1, 2], [4, 5])
    text += rbd_record('N 1s', 2, 2, 2, 2, 'XPS ;', [1, 2], [6, 7])
    save('short.txt', text)
    save('notrbd.txt', 'Energy\tCounts\n1\t2\n')
    save('badsize.txt', 'Element O ; Region 1 of 100000 ; Depth Cycle 1 of 100000 ; Time Per Step 1; Sweeps 1 ;\n')
    # Dynamic SIMS: 2 cycles, 2 masses, 40 s of sputtering in all.
    table = ('Depth Cycles 2 ; Regions 2 ; SputterTime Interval 10 ; SIMS;\n  Profile 3  \n'
             'Sample Properties V1:\nWafer 9\nGun Properties V1:\n1\n2\n3\n4\n5\n'
             'Cycle\tSi\tO\n1\t100\t200\n2\t110\n210\n'
             'Time Per Step 100; Sweeps 5\nskip\n3 4\nnext\n'
             'Time Per Step 200; Sweeps 5\nskip\n5 6\n')
    save('dynamic.txt', table)
    save('dynamic_badnumber.txt', table.replace('110', 'x110'))
    # A folder: files in name order, hidden files passed over.
    save('folder/run.rbd', '')
    save('folder/b.txt', rbd_record('O 1s', 1, 1, 1, 1, 'XPS ;', [530, 531, 532], [4, 5, 6]))
    save('folder/A.txt', 'Depth Cycles 2 ; Regions 1 ; SputterTime Continuous 50 ; \n' +
         rbd_record('C 1s', 1, 1, 1, 2, 'XPS ;', [280, 281], [1, 2]) +
         rbd_record('C 1s', 1, 1, 2, 2, 'XPS ;', [280, 281], [3, 4])[:-1])
    save('folder/.hidden.txt', 'garbage\n')
    save('badfolder/run.rbd', '')
    save('badfolder/a.txt', rbd_record('O 1s', 1, 1, 1, 1, 'XPS ;', [1, 2], [4, 5]) + '\n')


def plinex_object(name, technique, kind, entries):
    return 'Object name = %s\n1 = %s\n2 = %s\n' % (name, technique, kind) + ''.join(e + '\n' for e in entries)


def plinex_list(values):
    return '{' + ', '.join('%g' % v for v in values) + '}'


def plinex_spectrum():
    """21 points of kinetic energy 1196.6 + 0.5 i: a peak on a flat base."""
    import math
    return [round(10 + 100 * math.exp(-((i - 10) / 3.0) ** 2)) for i in range(21)]


PLINEX_REGIONS = [
    '75 = {', '  {', '  region_name = C 1s', '  region_id = 1', '  start = 1196.6', '  end = 1206.6',
    '  qfactor = 0.278', '  bg_type = B_Linear', '  bg_average = 5', '  technique = XPS', '  }',
    '  {', '  region_name = bad', '  bg_average = -1', '  }', '}']
PLINEX_COMPONENTS = [
    '76 = {', '  {', '  comp_name = C-C', '  model_name = gaussian', '  comp_id = 3', '  raw_area = 100',
    '  { arg', '  current = 1201.6', '  minimum = 1200', '  maximum = 1203', '  }',
    '  {', '  current = 10', '  }',
    '  {', '  current = 1.5', '  minimum = 0.5', '  maximum = 3', '  }', '  }',
    '  {', '  comp_name = C-O', '  model_name = Lorentzian', '  comp_id = 7',
    '  { arg', '  current = 1200', '  }',
    '  {', '  constraint_type = F_CONSTR_LINK', '  link_param = 0.5', '  link = 3', '  current = 5', '  }',
    '  {', '  current = 1.5', '  }', '  }',
    '  {', '  comp_name = GL mix', '  model_name = GL(30)', '  comp_id = 9',
    '  { arg', '  current = 1199', '  }', '  {', '  current = 2', '  }', '  {', '  current = 1', '  }', '  }',
    '}']


def write_plinex(out):
    """Plinex dumps: spectra, a line scan and a map in one dataset; maps only;
    describe files with each kind of line end; a library dump."""
    def save(name, text, newline='\n'):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', newline=newline) as f:
            f.write(text)

    header = ('Dataset filename = C:\\data\\run7.pzr\nDataset Comment = Wafer 3\n'
              '113 = Model 9 Instrument\n150 = Jane\n')
    spectrum = plinex_object('Obj1', 'XPS', 'SPECTRUM', [
        '3 = 1196.6', '4 = 0.5', '5 = Binding Energy', '6 = eV', '7 = 0.1 s', '99 = 3', '21 = Al Ka',
        '3053 = F_MONO_ANODE', '3080 = F_REFER_TO_XRAY_AL', '22 = 1486.6', '42 = 20', '41 = FAT mode',
        '37 = C 1s', '151 = 2024/01/22 10:11:12', '3087 = Spot A', '3088 = 1.0', '3089 = 2.0', '3090 = 3.0',
        '3091 = 0.5235987755982988', '31 = 12.5', '3203 = 4000', '3056 = 2', '3221 = 1', '3222 = 0.5',
        '12 = ' + plinex_list(plinex_spectrum()), '80 = 0.0'] + PLINEX_REGIONS + PLINEX_COMPONENTS + [
        '114 = {', '  {', '  ke = 1190', '  trans = 1', '  }', '  {', '  ke = 1210', '  trans = 3', '  }', '}',
        '3050 = Hybrid ', '9999 = {skipped', 'over lines}'])
    map_object = plinex_object('Map1', 'XPS', 'MAPPING', [
        '22 = 1486.6', '3105 = 1201.6', '3005 = 0.25', '3006 = 0.5', '12 = ' + plinex_list(range(1, 10)),
        '25 = 3', '26 = 3'])
    line_scan = plinex_object('Line1', 'AES', 'LINESCAN', [
        '3001 = 0.1', '3002 = 0.2', '3003 = 0.03', '3004 = 0.04', '3005 = 0.5', '3006 = 0.5', '3011 = 4',
        '37 = Survey', '151 = Mon Jan 22 10:11:12 2024', '12 = {5, 6, 7, 8}'])
    unknown = plinex_object('Odd', 'ISS', 'SPECTRUM', ['37 = Junk', '12 = {1, 2}'])
    position = ('38 = NEW POSITION\n59 = 1\n85 = {\n  98 Position Values = 0 0\n  97 Position Name = first\n'
                '  98 Position Values = 5, 6 \n  97 Position Name = second \n}\n')
    last = plinex_object('Obj2', 'XPS', 'SPECTRUM', [
        '3 = 1000', '4 = 1', '3080 = F_REFER_TO_UV_HE_II', '37 = XPS Sp O 1s/2', '5587 = {',
        '5615 = {995, 1005}', '5616 = {2, 4}', '}', '12 = {1, 2, 3}'])
    save('run7.pzr', header + spectrum + map_object + line_scan + unknown + position + last)
    save('maps.pzr', header + map_object)
    save('crlf.pzr', header + spectrum, '\r\n')

    describe = '\n'.join([
        'Dataset: run 12', 'Object name: Obj 4', 'Technique = XPS', 'Position Name = Point 3',
        'Comment = a comment', 'Date Acquired 22/01/2024', 'Object name = C 1s', 'Instrument: Lumtra bench',
        'Cumulative etch time = 30 s', 'Abscissa start = 1196.6', 'Abscissa increment = 0.5',
        'Collection time = 0.2', 'Scans Completed = 4', '# ordinate values = 5',
        'Transmission Function = {', '  {', '  ke = 1190', '  trans = 1', '  }', '  {', '  ke = 1200', '  trans = 2',
        '  }', '}', 'Pass energy = 20 eV', 'Excitation energy = 1486.6 eV', 'Kinetic Energy Intensity', 'eV counts',
        '1196.6 10', '1197.1 11', '1197.6 12', '1198.1 13', '1198.6 14', ''])
    save('lf.des', describe)
    save('crlf.des', describe, '\r\n')
    save('cr.des', describe, '\r')

    library = '\n'.join([
        'Dataset filename = lib.pzr', '1 = XPS', '37 = C 1s', '242 = 1', '251 = 284.8', '241 = 1234567',
        '3080 = F_REFER_TO_XRAY_AL', '247 = {', '3113 = C ', '3114 = 1s', '}',
        '1 = AES', '37 = O KLL', '242 = 2', '251 = 1486.69', '241 = 0.5', '3080 = F_REFER_TO_NONE', '247 = {',
        '3113 = O', '3114 = KLL', '}',
        '1 = SIMS', '37 = Si+', '3080 = F_REFER_TO_XRAY_MG', '247 = {', '3113 = Si', '3114 = 28', '}',
        '1 = XPS', '37 = N 1s', '3080 = F_REFER_TO_UV_HE_II', '247 = {', '3113 = N', '3114 = 1s', 'lost line',
        '1 = XPS', '37 = S 2p', '3080 = F_REFER_TO_MARS', '247 = {', '3113 = S', '3114 = 2p', '}', ''])
    save('library.txt', library)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'formats_vendor', 'data')
    write_px440(os.path.join(root, 'px440'))
    write_dos(os.path.join(root, 'dos'))
    write_ssi(os.path.join(root, 'ssi'))
    write_rbd(os.path.join(root, 'rbd'))
    write_plinex(os.path.join(root, 'plinex'))
    text_seeds = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'fuzz', 'seeds', 'VendorText')
    for source, name in (('rbd/xps.txt', 'rbd_xps.txt'), ('rbd/kinds.txt', 'rbd_kinds.txt'),
                         ('rbd/dynamic.txt', 'rbd_dynamic.txt'), ('plinex/run7.pzr', 'plinex_run7.pzr'),
                         ('plinex/lf.des', 'plinex_lf.des'), ('plinex/library.txt', 'plinex_library.txt')):
        with open(os.path.join(root, source), 'rb') as f, open(os.path.join(text_seeds, name), 'wb') as g:
            g.write(f.read())
    # Seeds of the vendor binary fuzz target.
    seeds = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'fuzz', 'seeds', 'VendorBinary')
    os.makedirs(seeds, exist_ok=True)
    for source, name in (('px440/depth.mpa', 'px440_depth'), ('px440/title.mpa', 'px440_title'),
                         ('px440/regions21.mpa', 'px440_regions21'), ('px440/short_counts.mpa', 'px440_short_counts'),
                         ('ssi/run/1.reg', 'ssi_region_int16'), ('ssi/run/3.reg', 'ssi_region_float'),
                         ('ssi/types/8.reg', 'ssi_region_uint32')):
        with open(os.path.join(root, source), 'rb') as f, open(os.path.join(seeds, name), 'wb') as g:
            g.write(f.read())


if __name__ == '__main__':
    main()
