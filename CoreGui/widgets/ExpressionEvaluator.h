#pragma once

#include <QMap>
#include <QString>

// Evaluates the arithmetic typed into numeric fields: numbers, + - * / % ^, parentheses,
// unary signs, named variables, the constants pi and e and the usual math functions.
// Arguments of two-argument functions are separated by ','; a ',' anywhere else is an error.
class ExpressionEvaluator
{
public:
    struct Result
    {
        double value = 0.0;
        int errorPos = -1; // index of the offending character, -1 on success
        bool ok() const { return errorPos < 0; }
    };

    void setVariable(const QString &name, double value);
    void clearVariables();

    // A result that is not a finite number (0/0, sqrt(-1), 1e999) is refused like a syntax error.
    Result evaluate(const QString &text) const;

private:
    QMap<QString, double> m_variables;
};
