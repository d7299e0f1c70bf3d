#pragma once

#include "CutPlanDevice.h"
#include "CutPlanQuestions.h"
#include "DeviceProfile.h"

#include <QStringList>

// A device whose answers the test sets.
struct FakeDevice : CutPlanDevice
{
    bool IsGalvo() override { return galvo; }
    bool ConsoleAvailable() override { return gcode; }
    bool SupportsMinPower() override { return minPower; }
    bool SupportsOverscan() override { return overscan; }
    // With cylinder off it returns before touching the arguments, so the caller's variables keep
    // what they held. Switched on, it reports a convex surface whatever the other fields say.
    bool GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                               bool &convex) override
    {
        if (!cylinder)
            return false;
        enabled = true;
        axis = cylinderAxis;
        diameter = cylinderDiameter;
        focus = cylinderFocus;
        convex = true;
        return true;
    }
    // Points into this object, so the profile lives just as long as the fake does.
    DeviceProfile *planProfile() override { return &profile; }

    bool galvo = false;
    bool gcode = false;
    bool minPower = false;
    bool overscan = false;
    bool cylinder = false;
    int cylinderAxis = 0;
    float cylinderDiameter = 50.0f;
    float cylinderFocus = 100.0f;
    DeviceProfile profile;
};

// Records every question and gives the injected answers.
struct FakeQuestions : CutPlanQuestions
{
    OpenShapesAnswer askOpenShapes(const QString &title, const QString &text) override
    {
        asked << title + QLatin1Char('|') + text;
        return openAnswer;
    }
    bool askToContinue(const QString &title, const QString &text) override
    {
        asked << title + QLatin1Char('|') + text;
        return continueAnswer;
    }
    void showShapes(const QVector<Shape *> &g, const QVector<Shape *> &s) override
    {
        // The last call replaces the earlier shapes, whereas asked keeps growing. The pointers are
        // not owned here.
        grouped = g;
        selected = s;
    }

    void showCritical(const QString &title, const QString &text) override
    {
        asked << title + QLatin1Char('|') + text;
    }

    OpenShapesAnswer openAnswer = Continue;
    bool continueAnswer = true;
    QStringList asked;
    QVector<Shape *> grouped;
    QVector<Shape *> selected;
};
