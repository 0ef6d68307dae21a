#pragma once
// The dialogs scripts open: modal input and question dialogs that block the game, asynchronous
// input, question, message and login dialogs whose answers arrive as dialog events (63) with a
// result map, shown one at a time, oldest first, and the open and save file choosers. In a visible
// window an asynchronous dialog is a panel drawn over every frame while the game runs, and the
// file choosers and modal messages and questions use the desktop's dialog program when it has
// one, else a panel in the window.
//
// Entered texts are kept within the dialog text buffer's 8194 bytes (terminator included), cut on
// a character boundary; a login's user name, '#' and password share that room.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr int32_t kEventDialog = 63;
constexpr size_t kDialogTextCapacity = 8194;

// The text cut to at most maxBytes bytes without splitting a UTF-8 character.
std::string Dialog_CutText(const std::string& text, size_t maxBytes);

// Modal: true on OK with the entered text in result; false on Cancel, result untouched.
bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string& result);
// Modal: true for Yes.
bool Dialog_Question(const char* title, const char* question);
// Modal: a message with OK. The platform's message box, or, in a visible window without the
// desktop's dialog program (which that box needs), a panel in the window.
void Dialog_Message(const char* text);

// Asynchronous: each returns the id of its request.
int32_t Dialog_QueueAsync(const char* title, const char* prompt, const char* defaultText);
int32_t Dialog_QuestionAsync(const char* title, const char* question);
int32_t Dialog_MessageAsync(const char* title, const char* message);
int32_t Dialog_LoginAsync(const char* defaultUser, const char* defaultPassword);

// The chosen path, none when the player cancels. filter is "description|pattern|...".
std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* directory,
                                                  const char* title);
std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* directory,
                                                  const char* title);
// The save dialog's default extension: the text after the first '.' past the first '|', up to the
// next '|'; empty when there is none.
std::string Dialog_DefaultExtension(const char* filter);

// Start-up: the asynchronous panel sees the window's messages first.
void Dialog_Install();
// The frame draws the asynchronous panel, while one is shown, over its scene.
void Dialog_DrawOverFrame();

void Dialog_Reset();
