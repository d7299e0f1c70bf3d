#include "ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct EvalCase
{
    const char *name;
    const char *text;
    double expected;
};

const EvalCase ValidCases[] = {
    {"integer", "42", 42.0},
    {"decimal", "3.25", 3.25},
    {"leading_point", ".5", 0.5},
    {"exponent", "1e3", 1000.0},
    {"negative_exponent", "25E-1", 2.5},
    {"precedence", "2+3*4", 14.0},
    {"parentheses", "(2+3)*4", 20.0},
    {"left_assoc_minus", "10-4-3", 3.0},
    {"left_assoc_divide", "64/4/2", 8.0},
    {"power_right_assoc", "2^3^2", 512.0},
    {"unary_minus_looser_than_power", "-2^2", -4.0},
    {"power_of_negative_exponent", "2^-1", 0.5},
    {"double_sign", "--3", 3.0},
    {"modulo", "7%3", 1.0},
    {"spaces", "  1 +  2 ", 3.0},
    {"variable", "3*m", 6.0},
    {"variable_alone", "m", 2.0},
    {"constant_pi", "pi", M_PI},
    {"function", "sqrt(16)", 4.0},
    {"nested_functions", "abs(floor(-2.5))", 3.0},
    {"two_arguments", "pow(2, 10)", 1024.0},
    {"atan2", "atan2(1,1)*4", M_PI},
    {"factorial", "fac(5)", 120.0},
    {"combinations", "ncr(5,2)", 10.0},
    {"log_is_base_ten", "log(1000)", 3.0},
    {"natural_log", "ln(e)", 1.0},
};

class EvaluatorValid : public testing::TestWithParam<EvalCase>
{
};

TEST_P(EvaluatorValid, GivesValue)
{
    ExpressionEvaluator ev;
    ev.setVariable(QStringLiteral("m"), 2.0);
    const auto r = ev.evaluate(QString::fromLatin1(GetParam().text));
    ASSERT_TRUE(r.ok()) << "error at " << r.errorPos;
    EXPECT_NEAR(r.value, GetParam().expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, EvaluatorValid, testing::ValuesIn(ValidCases),
                         [](const testing::TestParamInfo<EvalCase> &i) { return std::string(i.param.name); });

struct ErrorCase
{
    const char *name;
    const char *text;
    int errorPos;
};

const ErrorCase ErrorCases[] = {
    {"empty", "", 0},
    {"dangling_operator", "2+", 2},
    {"unclosed_parenthesis", "(2+3", 4},
    {"stray_close", "2)", 1},
    {"unknown_name", "2*q", 2},
    {"top_level_comma", "1,5", 1},
    {"implicit_multiplication", "2 3", 2},
    {"exponent_without_digits", "2e", 1},
    {"function_without_parentheses", "sqrt 4", 5},
    {"missing_second_argument", "pow(2)", 5},
    {"division_by_zero", "1/0", 0},
    {"not_a_number", "0/0", 0},
    {"sqrt_of_negative", "sqrt(-1)", 0},
    {"overflow", "1e999", 0},
    {"lone_point", ".", 0},
    {"non_ascii_digit", "\xd9\xa3", 0},
};

class EvaluatorError : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(EvaluatorError, IsRefusedAtPosition)
{
    ExpressionEvaluator ev;
    const auto r = ev.evaluate(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errorPos, GetParam().errorPos);
}

INSTANTIATE_TEST_SUITE_P(Table, EvaluatorError, testing::ValuesIn(ErrorCases),
                         [](const testing::TestParamInfo<ErrorCase> &i) { return std::string(i.param.name); });

TEST(ExpressionEvaluator, DeepNestingIsRefusedNotCrashing)
{
    ExpressionEvaluator ev;
    const QString deep = QString(100000, QLatin1Char('(')) + QLatin1Char('1') + QString(100000, QLatin1Char(')'));
    EXPECT_FALSE(ev.evaluate(deep).ok());
    const QString signs = QString(100000, QLatin1Char('-')) + QLatin1Char('1');
    EXPECT_FALSE(ev.evaluate(signs).ok());
}

TEST(ExpressionEvaluator, VariablesAreCaseSensitiveAndReplaceable)
{
    ExpressionEvaluator ev;
    ev.setVariable(QStringLiteral("i"), 25.4);
    EXPECT_FALSE(ev.evaluate(QStringLiteral("I")).ok());
    ev.setVariable(QStringLiteral("i"), 1.0);
    EXPECT_DOUBLE_EQ(ev.evaluate(QStringLiteral("2*i")).value, 2.0);
}

} // namespace
