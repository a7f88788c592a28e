// The level check in the editor: C checks the level and the top bar shows
// what it found until the next change; N goes to the next problem's object.
// After every save the console gets one line with the check's counts.
#pragma once

// The key table's rows (editor/keys.cpp).
bool CheckLevelCommand();
bool ProblemsToVisit();  // N's condition: a check of the level as it is found some
bool NextProblemCommand();

// Draws what the check found in the top bar from x `left` to x `right`, in
// place of the bar's own texts after the level's name: true when it drew
// (the bar then shows nothing more).
bool DrawProblemsInTopBar(int left, int right);

// The line after a save: the counts of the check of the level as saved, and
// the prompt's command that lists them.
void PrintCheckAfterSave();

// Forgets the last check: an editing run starts without one.
void ForgetProblems();
