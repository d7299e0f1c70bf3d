#pragma once

// What the main window tells a protocol about one output or frame: where the job starts, how
// its origin is chosen, rotary, feeder and the point to resume from. Lengths mm.
struct JobParameters
{
    float startX = 0.0f;
    float startY = 0.0f;
    // 0 current position, 1 user origin, 2 absolute coordinates, 3 controller setting.
    int originMode = 2;
    int anchorX = 0; // 0 to 2
    int anchorY = 0;
    bool flipX = false;
    bool flipY = false;
    float zStart = 0.0f;
    bool rotaryMode = false;
    int rotaryAxis = 1;
    float rotarySteps = 360.0f;
    float rotaryDiameter = 100.0f;
    bool Feeder_Enable = false;
    bool Feeder_FeedFirst = false;
    bool Feeder_FeedPause = false;
    float feedDistance = 0.0f; // 0 disables the feeder
    float Feeder_FeedDelay = 0.0f;
    int Feeder_RepeatCount = 0;
    bool resume = false;
    int resumeShape = 0;
    int resumePass = 0;
    int resumePrim = 0;
    // The job is written to a file (a card, another machine), not streamed to the connected
    // controller: it follows the device's settings, not what that controller announced.
    bool toFile = false;
};
