#pragma once

#include <QString>

// The processes of the video benchmark besides the one that measures.

// Publishes the desktop publisher's test pattern at 640x480 and the app's
// frame rate and bit rates under `name` until killed.
int runPublisher(const QString& streamURL, const QString& name);

// Watches `name` with the app's player into a 640x480 video output in a
// window, and prints "LAT <shown at> <latency>" (ms) for every picture
// handed to the output, until killed.
int runWatcher(const QString& streamURL, const QString& name);
