"""The DXF converter's pieces: drawing files, DXF in and out, hole finding."""


class BadInput(Exception):
    """What is wrong with an input file or an option, in the user's words: one line."""
