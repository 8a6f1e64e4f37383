"""Compares a screenshot with its reference picture for the e2e scripts.

    refimage.py [--exact] <actual.png> <reference.png> <diff.png> [x,y,w,h ...]

The rectangles are masked: parts of the screen that move by themselves (particles,
flickering torches). A pixel differs when one of its channels is off by more than
PIXEL_THRESHOLD: the software renderer rounds blended and scaled texels by a step
or two, far less than any real change of colour. The picture matches when no more
than TOTAL_SHARE of all pixels differ, and no more than TILE_SHARE of any 32 x 32
tile: a small fault (one missing sprite, a wrong digit) fills most of a tile while
being a tiny share of the whole screen, and a shifted panel or a missing layer
fills many tiles. On a mismatch it writes a picture of the differences (the
screenshot greyed, differing pixels red, masked parts blue) and exits 1; bad input
exits 2. Both pictures must have the same size. --exact allows no difference at all
outside the masks (whether the screen holds still, before a reference is written).
"""
import struct
import sys
import zlib

from e2epng import read_rows

PIXEL_THRESHOLD = 40
TOTAL_SHARE = 0.002
TILE = 32
TILE_SHARE = 0.03


def write_png(path, w, h, rows):
    """Writes 8-bit RGB rows (bytearrays of w * 3 bytes) as a PNG without filters."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(row) for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 6)))
        out.write(chunk(b'IEND', b''))


def parse_rect(text):
    parts = text.split(',')
    if len(parts) != 4:
        raise ValueError(f'a mask is x,y,w,h, not {text!r}')
    x, y, w, h = (int(p) for p in parts)
    if w <= 0 or h <= 0:
        raise ValueError(f'an empty mask: {text!r}')
    return x, y, w, h


def compare(actual, reference, masks, threshold):
    """Returns (differing pixels, worst tile share, worst tile's corner, diff rows)."""
    w, h, abpp, arows = actual
    rw, rh, rbpp, rrows = reference
    masked = [bytearray(w) for _ in range(h)]
    for x, y, mw, mh in masks:
        for yy in range(max(0, y), min(h, y + mh)):
            row = masked[yy]
            for xx in range(max(0, x), min(w, x + mw)):
                row[xx] = 1
    tiles_x = (w + TILE - 1) // TILE
    tile_counts = [0] * (tiles_x * ((h + TILE - 1) // TILE))
    total = 0
    diff_rows = []
    for y in range(h):
        a, r, m = arows[y], rrows[y], masked[y]
        out = bytearray(w * 3)
        tile_row = (y // TILE) * tiles_x
        for x in range(w):
            ai, ri = x * abpp, x * rbpp
            ar, ag, ab = a[ai], a[ai + 1], a[ai + 2]
            grey = (ar + ag + ab) // 6
            o = x * 3
            if m[x]:
                out[o:o + 3] = bytes((grey // 2, grey // 2, 128 + grey // 2))
            elif (abs(ar - r[ri]) > threshold or abs(ag - r[ri + 1]) > threshold
                  or abs(ab - r[ri + 2]) > threshold):
                total += 1
                tile_counts[tile_row + x // TILE] += 1
                out[o:o + 3] = b'\xff\x00\x00'
            else:
                out[o:o + 3] = bytes((grey, grey, grey))
        diff_rows.append(out)
    worst = max(range(len(tile_counts)), key=tile_counts.__getitem__)
    corner = ((worst % tiles_x) * TILE, (worst // tiles_x) * TILE)
    return total, tile_counts[worst] / float(TILE * TILE), corner, diff_rows


def main(argv):
    exact = len(argv) > 1 and argv[1] == '--exact'
    if exact:
        argv = argv[:1] + argv[2:]
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    actual_path, reference_path, diff_path = argv[1:4]
    try:
        masks = [parse_rect(m) for m in argv[4:]]
        actual = read_rows(actual_path)
        reference = read_rows(reference_path)
    except (OSError, ValueError, KeyError, zlib.error, struct.error) as e:
        print(f'cannot compare {actual_path} with {reference_path}: {e}', file=sys.stderr)
        return 2
    if actual[:2] != reference[:2]:
        print(f'{actual_path} is {actual[0]} x {actual[1]}, its reference {reference[0]} x {reference[1]}')
        return 1
    total, tile_share, corner, diff_rows = compare(actual, reference, masks, 0 if exact else PIXEL_THRESHOLD)
    w, h = actual[:2]
    share = total / float(w * h)
    summary = (f'{total} pixels differ ({share:.3%} of the picture; at most {TOTAL_SHARE:.3%}), '
               f'{tile_share:.1%} of the tile at {corner[0]},{corner[1]} (at most {TILE_SHARE:.1%})')
    if total == 0 or (not exact and share <= TOTAL_SHARE and tile_share <= TILE_SHARE):
        print(f'matches its reference: {summary}')
        return 0
    write_png(diff_path, w, h, diff_rows)
    print(f'differs from its reference: {summary}')
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
