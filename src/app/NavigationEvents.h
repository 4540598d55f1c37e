#pragma once

// The events a screen dispatches to the navigator. The screen table maps
// them to screens, and every screen and test takes them from here, so an
// event cannot be renamed on one side only.
namespace navigation {

// From the login screen, once the user is in.
inline constexpr char goHomeScreen[] = "goHomeScreen";
// From the home screen.
inline constexpr char goSettings[] = "goSettings";
inline constexpr char goLogin[] = "goLogin";
// From the home and the settings screens.
inline constexpr char goMap[] = "goMap";
inline constexpr char goLikes[] = "goLikes";
// Back to the screen below: the pop event of every screen that goes back.
inline constexpr char complete[] = "complete";

} // namespace navigation
