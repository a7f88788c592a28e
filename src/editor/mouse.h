// The mouse services the editor calls.
#pragma once

// 1 while the mouse is used for the pointer: set by CheckMouseDriver when it
// finds a mouse, cleared by the editor's K (the keyboard pointer instead).
extern int UseMouse;

void CheckMouseDriver();
void ShowMousePointer();
void HideMousePointer();
void GetMouseCoords(int* x, int* y, int* buttons);
void SetMouseCoords(int x, int y);
