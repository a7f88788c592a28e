// The preview of a wall texture or flat, in the chooser.
#pragma once

// Draws wall texture or flat `n` of its list in the box whose top left pixel
// is (x0, y0), scaled to fit, with its size in pixels under the box; a
// picture that cannot be drawn leaves the box empty with a short note.
void DrawPicturePreview(bool flat, int n, int x0, int y0);
