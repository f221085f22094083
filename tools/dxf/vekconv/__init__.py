"""The DXF converter's pieces: drawing files, DXF in and out, hole finding."""
