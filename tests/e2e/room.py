"""Rectangles on a screen, (x, y, width, height): where one overlaps another, and where
there is room for a window clear of others."""


def overlap(a, b):
    """Whether two rectangles share a pixel."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def free_place(size, screen, avoid, near=None, gap=10):
    """The top-left corner for a rectangle of `size` inside `screen` (width, height) that
    overlaps none of the rectangles in `avoid`: beside `near` (right, below, left, above,
    `gap` apart) where given, else in a corner of the screen; None where there is none."""
    width, height = size
    places = []
    if near is not None:
        x, y, w, h = near
        places += [(x + w + gap, y), (x, y + h + gap), (x - width - gap, y), (x, y - height - gap),
                   (x + w + gap, screen[1] - height), (0, y + h + gap)]
    places += [(0, 0), (screen[0] - width, 0), (0, screen[1] - height), (screen[0] - width, screen[1] - height)]
    return next((p for p in places if 0 <= p[0] <= screen[0] - width and 0 <= p[1] <= screen[1] - height
                 and not any(overlap((p[0], p[1], width, height), a) for a in avoid)), None)
