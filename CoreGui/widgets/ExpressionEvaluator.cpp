/*
 * Computes a typed formula by recursive descent: expression() handles sums, term() products,
 * signedPower() signs, power() '^' and primary() numbers, parentheses and names, each calling the
 * next tighter level. The methods share one read position and one error position. The first error
 * stays, ends the operator loops and makes run() return 0 with that position. Variables live in
 * the evaluator between calls, while each evaluate() uses a fresh parser.
 */
#include "ExpressionEvaluator.h"

#include <cmath>
#include <limits>

namespace {

// expression() and signedPower() both count, so a pair of parentheses costs two levels: 99 nested
// pairs around a number pass, 100 fail.
constexpr int MaxDepth = 200; // nesting bound so hostile input cannot exhaust the stack

double factorial(double x)
{
    if (x < 0.0 || std::isnan(x))
        return std::numeric_limits<double>::quiet_NaN();
    // 170! is the largest factorial a double holds; the bound also keeps the cast to int below in
    // range. A fraction is dropped, so fac(4.7) is 24.
    if (x > 170.0)
        return std::numeric_limits<double>::infinity();
    double r = 1.0;
    for (int k = 2; k <= static_cast<int>(x); ++k)
        r *= k;
    return r;
}

double combinations(double n, double r)
{
    if (n < 0.0 || r < 0.0 || n < r)
        return std::numeric_limits<double>::quiet_NaN();
    // Rounding removes the small error the division can leave in a whole-number result: ncr(5, 2)
    // is 120 / (2 * 6) = 10.
    return std::round(factorial(n) / (factorial(r) * factorial(n - r)));
}

double permutations(double n, double r)
{
    if (n < 0.0 || r < 0.0 || n < r)
        return std::numeric_limits<double>::quiet_NaN();
    return std::round(factorial(n) / factorial(n - r));
}

// One callable name: arity 1 uses f1, and any other value makes identifier() read two arguments
// and call f2, so the matching pointer must not be null.
struct Function
{
    const char *name;
    int arity;
    double (*f1)(double);
    double (*f2)(double, double);
};

// Names match exactly, case included. log is base 10 like log10, and ln is the natural logarithm:
// log(100) is 2.
const Function Functions[] = {
    {"abs", 1, [](double x) { return std::fabs(x); }, nullptr},
    {"acos", 1, [](double x) { return std::acos(x); }, nullptr},
    {"asin", 1, [](double x) { return std::asin(x); }, nullptr},
    {"atan", 1, [](double x) { return std::atan(x); }, nullptr},
    {"atan2", 2, nullptr, [](double y, double x) { return std::atan2(y, x); }},
    {"ceil", 1, [](double x) { return std::ceil(x); }, nullptr},
    {"cos", 1, [](double x) { return std::cos(x); }, nullptr},
    {"cosh", 1, [](double x) { return std::cosh(x); }, nullptr},
    {"exp", 1, [](double x) { return std::exp(x); }, nullptr},
    {"fac", 1, factorial, nullptr},
    {"floor", 1, [](double x) { return std::floor(x); }, nullptr},
    {"ln", 1, [](double x) { return std::log(x); }, nullptr},
    {"log", 1, [](double x) { return std::log10(x); }, nullptr},
    {"log10", 1, [](double x) { return std::log10(x); }, nullptr},
    {"ncr", 2, nullptr, combinations},
    {"npr", 2, nullptr, permutations},
    {"pow", 2, nullptr, [](double a, double b) { return std::pow(a, b); }},
    {"sin", 1, [](double x) { return std::sin(x); }, nullptr},
    {"sinh", 1, [](double x) { return std::sinh(x); }, nullptr},
    {"sqrt", 1, [](double x) { return std::sqrt(x); }, nullptr},
    {"tan", 1, [](double x) { return std::tan(x); }, nullptr},
    {"tanh", 1, [](double x) { return std::tanh(x); }, nullptr},
};

class Parser
{
public:
    Parser(const QString &text, const QMap<QString, double> &vars) : m_text(text), m_vars(vars) {}

    ExpressionEvaluator::Result run()
    {
        ExpressionEvaluator::Result r;
        skipSpace();
        double v = expression();
        skipSpace();
        // Text left after a complete expression is an error: "2 3" stops at index 2.
        if (m_error < 0 && m_pos < m_text.size())
            fail(m_pos);
        // Only the final value is tested, and no single character is to blame for it, so the
        // position is 0.
        if (m_error < 0 && !std::isfinite(v))
            fail(0);
        r.errorPos = m_error;
        r.value = m_error < 0 ? v : 0.0;
        return r;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Blanks are skipped even when c does not match, so a caller's fail(m_pos) points at the next
    // non-blank character.
    bool accept(QChar c)
    {
        skipSpace();
        if (peek() == c) {
            ++m_pos;
            skipSpace();
            return true;
        }
        return false;
    }

    double fail(int pos)
    {
        if (m_error < 0)
            m_error = pos;
        return 0.0;
    }

    double expression()
    {
        // The early return leaves m_depth raised; by then the error has already decided the
        // result.
        if (++m_depth > MaxDepth)
            return fail(m_pos);
        double v = term();
        while (m_error < 0) {
            if (accept('+'))
                v += term();
            else if (accept('-'))
                v -= term();
            else
                break;
        }
        --m_depth;
        return v;
    }

    // Operators of equal rank group from the left: 8/4*2 is 4. '%' is fmod and keeps the
    // dividend's sign, so -7%3 is -1.
    double term()
    {
        double v = signedPower();
        while (m_error < 0) {
            if (accept('*'))
                v *= signedPower();
            else if (accept('/'))
                v /= signedPower();
            else if (accept('%'))
                v = std::fmod(v, signedPower());
            else
                break;
        }
        return v;
    }

    // Signs bind looser than '^': -2^2 is -4.
    double signedPower()
    {
        if (++m_depth > MaxDepth)
            return fail(m_pos);
        double v;
        if (accept('-'))
            v = -signedPower();
        else if (accept('+'))
            v = signedPower();
        else
            v = power();
        --m_depth;
        return v;
    }

    // The exponent goes back through signedPower(), so 2^-1 works and powers group from the right:
    // 2^3^2 is 2^9 = 512.
    double power()
    {
        double base = primary();
        if (m_error < 0 && accept('^'))
            return std::pow(base, signedPower());
        return base;
    }

    double primary()
    {
        skipSpace();
        const QChar c = peek();
        if (c.isDigit() || c == '.')
            return number();
        if (c == '(') {
            ++m_pos;
            double v = expression();
            if (!accept(')'))
                return fail(m_pos);
            return v;
        }
        if (c.isLetter() || c == '_')
            return identifier();
        return fail(m_pos);
    }

    // primary() lets any Unicode digit in, but only ASCII digits are counted here, so others end
    // with n == 0 and an error at start, as a lone '.' does.
    double number()
    {
        const int start = m_pos;
        auto digits = [this]() {
            int n = 0;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit() && m_text.at(m_pos).unicode() < 128) {
                ++m_pos;
                ++n;
            }
            return n;
        };
        int n = digits();
        if (peek() == '.') {
            ++m_pos;
            n += digits();
        }
        if (n == 0)
            return fail(start);
        // An exponent only when digits follow; otherwise 'e' is left for the caller to reject.
        if (peek() == 'e' || peek() == 'E') {
            int save = m_pos;
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (digits() == 0)
                m_pos = save;
        }
        bool ok = false;
        double v = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return fail(start);
        skipSpace();
        return v;
    }

    double identifier()
    {
        const int start = m_pos;
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == '_'))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        skipSpace();
        // Variables come first, so one named "e" replaces the constant, and one named "sin" makes
        // "sin(1)" fail at the '('.
        auto var = m_vars.constFind(name);
        if (var != m_vars.constEnd())
            return var.value();
        if (name == QLatin1String("pi"))
            return M_PI;
        if (name == QLatin1String("e"))
            return M_E;
        for (const Function &f : Functions) {
            if (name != QLatin1String(f.name))
                continue;
            if (!accept('('))
                return fail(m_pos);
            double a = expression();
            if (f.arity == 1) {
                if (!accept(')'))
                    return fail(m_pos);
                return f.f1(a);
            }
            if (!accept(','))
                return fail(m_pos);
            double b = expression();
            if (!accept(')'))
                return fail(m_pos);
            return f.f2(a, b);
        }
        return fail(start);
    }

    // References only: the caller's text and variables must outlive the parser.
    const QString &m_text;
    const QMap<QString, double> &m_vars;
    int m_pos = 0;
    int m_depth = 0;
    int m_error = -1;
};

} // namespace

void ExpressionEvaluator::setVariable(const QString &name, double value)
{
    m_variables.insert(name, value);
}

void ExpressionEvaluator::clearVariables()
{
    m_variables.clear();
}

ExpressionEvaluator::Result ExpressionEvaluator::evaluate(const QString &text) const
{
    return Parser(text, m_variables).run();
}
