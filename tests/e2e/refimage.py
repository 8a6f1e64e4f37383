"""Compares a screenshot with its reference picture for the e2e scripts.

    refimage.py <actual.png> <reference.png> <diff.png> [--mask-file <mask.png>] [x,y,w,h ...]
    refimage.py --moving <mask.png> <shot.png> <shot.png>...

The rectangles are masked: parts of the screen that move by themselves (particles,
flickering torches). A pixel differs when one of its channels is off by more than
PIXEL_THRESHOLD: the software renderer rounds blended and scaled texels by a step
or two, far less than any real change of colour. The picture matches when no more
than TOTAL_SHARE of all pixels differ, and no more than TILE_SHARE of any 32 x 32
tile: a small fault (one missing sprite, a wrong digit) fills most of a tile while
being a tiny share of the whole screen, and a shifted panel or a missing layer
fills many tiles. On a mismatch it writes a picture of the differences (the
screenshot greyed, differing pixels red, masked parts blue) and exits 1; bad input
exits 2. Both pictures must have the same size.

Parts that move by themselves are also found when a reference is written: --moving
compares screenshots taken over a few seconds and writes a mask picture (white where
something moved: the blocks of BLOCK x BLOCK pixels where any pixel changed, grown by
a block each way and joined down each column across gaps of up to GAP blocks, since
falling sparks pass through a column between two screenshots). It is kept beside the
reference as <name>.mask.png and given to the comparison with --mask-file, so that a
reference rewritten after someone moved a torch needs no hand-made mask. It exits 1
when more than MOVING_SHARE of the screen moves: such a screen cannot be compared.
"""
import struct
import sys
import zlib

from e2epng import read_rows

PIXEL_THRESHOLD = 40
TOTAL_SHARE = 0.002
TILE = 32
TILE_SHARE = 0.03
BLOCK = 8
GAP = 8
MOVING_SHARE = 0.25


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


def moving_blocks(shots):
    """The blocks (a set of (bx, by)) where any shot differs from the first, grown and joined."""
    w, h, bpp0, rows0 = shots[0]
    moved = set()
    for w1, h1, bpp1, rows1 in shots[1:]:
        if (w1, h1) != (w, h):
            raise ValueError('the screenshots differ in size')
        for y in range(h):
            a, b = rows0[y], rows1[y]
            if bpp0 == bpp1 and a == b:
                continue
            for x in range(w):
                i, j = x * bpp0, x * bpp1
                if a[i] != b[j] or a[i + 1] != b[j + 1] or a[i + 2] != b[j + 2]:
                    moved.add((x // BLOCK, y // BLOCK))
    bw, bh = (w + BLOCK - 1) // BLOCK, (h + BLOCK - 1) // BLOCK
    grown = {(x + dx, y + dy) for x, y in moved for dx in (-1, 0, 1) for dy in (-1, 0, 1)
             if 0 <= x + dx < bw and 0 <= y + dy < bh}
    for bx in range(bw):
        ys = sorted(y for x, y in grown if x == bx)
        for y0, y1 in zip(ys, ys[1:]):
            if y1 - y0 <= GAP + 1:
                grown.update((bx, y) for y in range(y0, y1))
    return grown


def write_moving_mask(path, shots):
    """Writes the mask of what moved; returns the share of the screen it covers."""
    w, h = shots[0][:2]
    blocks = moving_blocks(shots)
    block_rows = {}
    for bx, by in blocks:
        block_rows.setdefault(by, []).append(bx)
    rows = []
    for y in range(h):
        row = bytearray(w * 3)
        for bx in block_rows.get(y // BLOCK, ()):
            end = min(w, (bx + 1) * BLOCK)
            row[bx * BLOCK * 3:end * 3] = b'\xff' * (3 * (end - bx * BLOCK))
        rows.append(row)
    write_png(path, w, h, rows)
    return sum(min(BLOCK, w - bx * BLOCK) * min(BLOCK, h - by * BLOCK) for bx, by in blocks) / float(w * h)


def compare(actual, reference, masks, mask_picture=None):
    """Returns (differing pixels, worst tile share, worst tile's corner, diff rows)."""
    w, h, abpp, arows = actual
    rw, rh, rbpp, rrows = reference
    threshold = PIXEL_THRESHOLD
    masked = [bytearray(w) for _ in range(h)]
    for x, y, mw, mh in masks:
        for yy in range(max(0, y), min(h, y + mh)):
            row = masked[yy]
            for xx in range(max(0, x), min(w, x + mw)):
                row[xx] = 1
    if mask_picture:
        mw, mh, mbpp, mrows = mask_picture
        if (mw, mh) != (w, h):
            raise ValueError('the mask picture and the screenshot differ in size')
        for y in range(h):
            row, mrow = masked[y], mrows[y]
            for x in range(w):
                if mrow[x * mbpp]:
                    row[x] = 1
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
    if len(argv) >= 4 and argv[1] == '--moving':
        try:
            shots = [read_rows(p) for p in argv[3:]]
            share = write_moving_mask(argv[2], shots)
        except (OSError, ValueError, KeyError, zlib.error, struct.error) as e:
            print(f'cannot find what moves: {e}', file=sys.stderr)
            return 2
        print(f'{share:.1%} of the screen moved by itself (masked: {argv[2]})')
        return 1 if share > MOVING_SHARE else 0
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    actual_path, reference_path, diff_path = argv[1:4]
    rest = argv[4:]
    try:
        mask_picture = None
        if rest[:1] == ['--mask-file']:
            mask_picture = read_rows(rest[1])
            rest = rest[2:]
        masks = [parse_rect(m) for m in rest]
        actual = read_rows(actual_path)
        reference = read_rows(reference_path)
        if actual[:2] != reference[:2]:
            print(f'{actual_path} is {actual[0]} x {actual[1]}, its reference {reference[0]} x {reference[1]}')
            return 1
        total, tile_share, corner, diff_rows = compare(actual, reference, masks, mask_picture)
    except (OSError, ValueError, KeyError, IndexError, zlib.error, struct.error) as e:
        print(f'cannot compare {actual_path} with {reference_path}: {e}', file=sys.stderr)
        return 2
    w, h = actual[:2]
    share = total / float(w * h)
    summary = (f'{total} pixels differ ({share:.3%} of the picture; at most {TOTAL_SHARE:.3%}), '
               f'{tile_share:.1%} of the tile at {corner[0]},{corner[1]} (at most {TILE_SHARE:.1%})')
    if share <= TOTAL_SHARE and tile_share <= TILE_SHARE:
        print(f'matches its reference: {summary}')
        return 0
    write_png(diff_path, w, h, diff_rows)
    print(f'differs from its reference: {summary}')
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
