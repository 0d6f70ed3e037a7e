/*
 * Fixed user-facing texts; the %1 in kSaveChanges marks where the document is named.
 */
#pragma once

// The framework's fixed message texts.
namespace msg {
inline constexpr const char* kUnexpectedFileFormat = "Unexpected file format.";
inline constexpr const char* kFailedToOpenDocument = "Failed to open document.";
inline constexpr const char* kFailedToSaveDocument = "Failed to save document.";
inline constexpr const char* kNotEnoughMemory = "Not enough memory for the frames of this animation.";
inline constexpr const char* kNotEnoughMemoryForSound = "Not enough memory for this sound track.";
inline constexpr const char* kSaveChanges = "Save changes to %1?";
} // namespace msg
