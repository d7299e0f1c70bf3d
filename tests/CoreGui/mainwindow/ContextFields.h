/*
 * Counts the members of a struct at compile time and hands them one after another to a callable,
 * so a check can cover a struct without listing its fields. The count comes from trying brace
 * initialisation with more and more placeholder values until one too many is given. forEach uses
 * that number to pick the structured binding with as many names as there are members, then calls
 * the visitor on each name in order. unset is a test such a visitor can apply to a member, using
 * IsFunction to recognise callbacks. No state is kept here: the count depends on the type alone,
 * and only the visits touch an object.
 */
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// Walks the members of a plain context struct (an aggregate: public members, no constructors)
// in declaration order without naming them, so that a member added later is walked too.
namespace ContextFields {

// Converts to any member type, to count the members by brace initialisation.
struct AnyMember
{
    // T is deduced from whatever type the member being initialised needs, so one placeholder fits
    // an int, a pointer or a class alike. The operator has no body because it is only named inside
    // decltype, where nothing is evaluated; a call that really ran would fail to link.
    template <class T>
    operator T() const;
};

// Takes part in overload resolution only if T can be brace-initialised from one value of each type
// in A. The test sits in the return type on purpose: an invalid expression there merely removes
// this overload, while the same expression in the body would be a compile error. The comma makes
// the deduced type bool, and std::declval supplies the values without constructing anything.
template <class T, class... A>
constexpr auto braceConstructible(int) -> decltype(T{std::declval<A>()...}, true)
{
    // Being chosen is already the answer, so the body has nothing left to test.
    return true;
}
// Fallback for when the overload above drops out. The call passes the literal 0, which matches int
// exactly and an ellipsis only as a last resort, so this one wins only when the other is not
// viable. Without the differing parameters the two would be ambiguous whenever T can be
// initialised.
template <class T, class... A>
constexpr bool braceConstructible(...)
{
    return false;
}

// A holds the placeholders accepted so far, and each step tries one more. Aggregate initialisation
// allows fewer values than members but not more, so the first refusal marks the end: for a struct
// of three members, one, two and three placeholders pass, the fourth fails, and the result is 3.
// Members left without a value must be initialisable from empty braces, otherwise the first
// attempt already fails and the count is 0. An array member takes one placeholder per element, so
// it would be counted several times and the binding in forEach would not compile.
template <class T, class... A>
constexpr std::size_t count()
{
    // Ends the recursion for large structs. With 40 members the try with 41 placeholders fails and
    // 40 is returned; with 41 members that try succeeds, the next step arrives here with 41 and
    // gives 0. This limit matches the last branch in forEach, so raising it calls for new branches
    // there as well.
    if constexpr (sizeof...(A) > 40)
        return 0;
    else if constexpr (braceConstructible<T, A..., AnyMember>(0))
        return count<T, A..., AnyMember>();
    else
        return sizeof...(A);
}

// Starts the count with an empty pack, so that a caller names only the struct.
template <class T>
constexpr std::size_t memberCount()
{
    return count<T>();
}

// Calls f(member) for each member; false when T has more members than the walk knows.
template <class T, class F>
bool forEach(const T &t, F &&f)
{
    // Must be a compile-time constant, since both the assertion and the branch choice below need
    // it. It is worked out from T, never from the contents of t.
    constexpr std::size_t n = memberCount<T>();
    // Zero stands for several cases: a struct without members, a type that refuses even one
    // placeholder, and a struct above the limit in count. Each of them stops the build here.
    static_assert(n > 0, "not a plain context struct");

    // The constexpr form is required and not just faster. A structured binding must have exactly
    // as many names as the struct has members, so for a given T only one of these branches is
    // valid; the others are discarded without being instantiated. With a plain if, all of them
    // would have to compile.
    if constexpr (n == 1) {
        // Binding by const reference copies nothing: the names refer to the members of the
        // caller's object, and the visitor sees them as const.
        const auto &[m0] = t;
        // The members may differ in type, so f is normally a generic lambda or an object with a
        // templated call operator. Whatever it returns is ignored, so it cannot end the walk early
        // and has to report through state of its own.
        f(m0);
    }
    else if constexpr (n == 2) {
        const auto &[m0, m1] = t;
        // Separate statements fix the order of the calls, which a visitor that counts positions
        // relies on. f is called as an lvalue and never forwarded, because the same object is used
        // again for the next member.
        f(m0); f(m1);
    }
    else if constexpr (n == 3) {
        const auto &[m0, m1, m2] = t;
        f(m0); f(m1); f(m2);
    }
    else if constexpr (n == 4) {
        const auto &[m0, m1, m2, m3] = t;
        f(m0); f(m1); f(m2); f(m3);
    }
    else if constexpr (n == 5) {
        const auto &[m0, m1, m2, m3, m4] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4);
    }
    else if constexpr (n == 6) {
        const auto &[m0, m1, m2, m3, m4, m5] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5);
    }
    else if constexpr (n == 7) {
        const auto &[m0, m1, m2, m3, m4, m5, m6] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6);
    }
    else if constexpr (n == 8) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7);
    }
    else if constexpr (n == 9) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8);
    }
    else if constexpr (n == 10) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9);
    }
    else if constexpr (n == 11) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10);
    }
    else if constexpr (n == 12) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11);
    }
    else if constexpr (n == 13) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12);
    }
    else if constexpr (n == 14) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13);
    }
    else if constexpr (n == 15) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14);
    }
    else if constexpr (n == 16) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15);
    }
    else if constexpr (n == 17) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16);
    }
    else if constexpr (n == 18) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17);
    }
    else if constexpr (n == 19) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18);
    }
    else if constexpr (n == 20) {
        // The names run from m0 to one below the count, here m19 for 20 members. A wrong number of
        // names does not compile, but a call left out or repeated in the line below would, and the
        // visitor would then miss a member or see it twice.
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19);
    }
    else if constexpr (n == 21) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20);
    }
    else if constexpr (n == 22) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21);
    }
    else if constexpr (n == 23) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22);
    }
    else if constexpr (n == 24) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23);
    }
    else if constexpr (n == 25) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24);
    }
    else if constexpr (n == 26) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25);
    }
    else if constexpr (n == 27) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26);
    }
    else if constexpr (n == 28) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27);
    }
    else if constexpr (n == 29) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28);
    }
    else if constexpr (n == 30) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29);
    }
    else if constexpr (n == 31) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30);
    }
    else if constexpr (n == 32) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31);
    }
    else if constexpr (n == 33) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32);
    }
    else if constexpr (n == 34) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33);
    }
    else if constexpr (n == 35) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34);
    }
    else if constexpr (n == 36) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34); f(m35);
    }
    else if constexpr (n == 37) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34); f(m35); f(m36);
    }
    else if constexpr (n == 38) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34); f(m35); f(m36); f(m37);
    }
    else if constexpr (n == 39) {
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34); f(m35); f(m36); f(m37); f(m38);
    }
    else if constexpr (n == 40) {
        // The largest struct the walk handles, equal to the limit in count.
        const auto &[m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39] = t;
        f(m0); f(m1); f(m2); f(m3); f(m4); f(m5); f(m6); f(m7); f(m8); f(m9); f(m10); f(m11); f(m12); f(m13); f(m14); f(m15); f(m16); f(m17); f(m18); f(m19); f(m20); f(m21); f(m22); f(m23); f(m24); f(m25); f(m26); f(m27); f(m28); f(m29); f(m30); f(m31); f(m32); f(m33); f(m34); f(m35); f(m36); f(m37); f(m38); f(m39);
    }
    else
        return false;
    // Reached once the chosen branch has visited all the members, whatever the visitor found in
    // them.
    return true;
}

// The default answer for a type, including lambdas and plain function pointers; the latter are
// pointers and are caught as such in unset.
template <class T>
struct IsFunction : std::false_type
{
};
// Matches std::function of any signature by deducing its parts: for std::function<void(int)>, R is
// void and A is int. Only the exact type matches, not a const one, which is enough for unset
// because its const M & parameter deduces M without the const.
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type
{
};

// Whether a member still holds nothing: an empty callback or a null pointer. Other members
// (numbers, flags, texts, lists) may rightly keep their defaults.
template <class M>
bool unset(const M &m)
{
    // The choice is made by type at compile time because the tests do not compile for every
    // member: a text cannot be negated, for instance. Only raw pointers count as pointers here, so
    // a smart pointer falls through to the last branch and is never reported. An int of 0 is
    // likewise not unset, whereas a std::function with no target is.
    if constexpr (std::is_pointer_v<M>)
        return m == nullptr;
    else if constexpr (IsFunction<M>::value)
        return !m;
    else
        return false;
}

} // namespace ContextFields
