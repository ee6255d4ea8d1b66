// Tests of the iterative solvers: each method and preconditioner against a
// dense direct solution, the iteration limits, the exact and empty starts,
// the warnings of the dispatch and the breakdown cases.
#include "uv/opennl.h"
#include "uv/opennl_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using nl_test::Settings;
using nl_test::System;

// Runs every solver and preconditioner pair on systems built by nl_test, through one helper,
// solve. It captures standard error, builds a context, calls nlSolve, and then reads the variable
// values, the iteration count and the elapsed time. The context is deleted only after all of these
// are read. Each test checks the result against nl_test::reference_solution or against exact
// numbers, and some also check the counts or the captured messages.
struct Method {
    const char *name;
    NLenum solver;
    NLenum preconditioner;
};

// Nine pairs: each of CG, BiCGSTAB and GMRES with no preconditioner, with Jacobi and with SSOR.
// The loops below run over all of them, and one test skips some.
const Method methods[] = {
    {"CG", NL_CG, NL_PRECOND_NONE},
    {"CG+Jacobi", NL_CG, NL_PRECOND_JACOBI},
    {"CG+SSOR", NL_CG, NL_PRECOND_SSOR},
    {"BiCGSTAB", NL_BICGSTAB, NL_PRECOND_NONE},
    {"BiCGSTAB+Jacobi", NL_BICGSTAB, NL_PRECOND_JACOBI},
    {"BiCGSTAB+SSOR", NL_BICGSTAB, NL_PRECOND_SSOR},
    {"GMRES", NL_GMRES, NL_PRECOND_NONE},
    {"GMRES+Jacobi", NL_GMRES, NL_PRECOND_JACOBI},
    {"GMRES+SSOR", NL_GMRES, NL_PRECOND_SSOR},
};

// seconds starts at -1, so if NL_ELAPSED_TIME writes nothing, the check that the time is above
// zero fails. iterations is set to 0 when the result is built in solve.
struct Solved {
    std::vector<double> values;
    int iterations;
    std::string messages;
    double seconds = -1.0;
};

Solved solve(const System &s, const Settings &settings, const std::vector<double> &start = {})
{
    // Capture starts before build, so the messages from building and from solving both end up in
    // messages.
    testing::internal::CaptureStderr();
    NLContext context = nl_test::build(s, settings, start);
    EXPECT_TRUE(nlSolve());
    // The values are read while the context is still current, before nlDeleteContext.
    Solved result{nl_test::variable_values(s.variables), 0, ""};
    nlGetIntergerv(NL_USED_ITERATIONS, &result.iterations);
    nlGetDoublev(NL_ELAPSED_TIME, &result.seconds);
    nlDeleteContext(context);
    result.messages = testing::internal::GetCapturedStderr();
    return result;
}

// Walks the length of a, so b must be at least as long. An empty a gives 0.
double max_difference(const std::vector<double> &a, const std::vector<double> &b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

TEST(OpenNLSolvers, AgreeWithDenseSolution)
{
    struct Problem {
        const char *name;
        System system;
        bool needs_symmetric_method;
    };
    const Problem problems[] = {
        {"SPD square", nl_test::random_square(15, true, 7), false},
        {"least squares", nl_test::random_least_squares(30, 12, 11), false},
        {"non-symmetric square", nl_test::random_square(15, false, 13), true},
    };
    for (const Problem &p : problems) {
        std::vector<double> expected = nl_test::reference_solution(p.system);
        for (const Method &m : methods) {
            // On the non-symmetric problem this skips the three CG pairs, BiCGSTAB+SSOR and
            // GMRES+SSOR, leaving four of the nine: BiCGSTAB and GMRES, each plain and with
            // Jacobi.
            bool symmetric_method = m.solver == NL_CG || m.preconditioner == NL_PRECOND_SSOR;
            if (p.needs_symmetric_method && symmetric_method)
                continue;
            SCOPED_TRACE(std::string(p.name) + ", " + m.name);
            // The settings are solver, preconditioner, threshold and maximum iterations. Requiring
            // fewer than 5000 iterations shows the solver converged rather than stopping at the
            // cap.
            Solved solved = solve(p.system, {m.solver, m.preconditioner, 1e-12, 5000});
            EXPECT_LT(max_difference(solved.values, expected), 1e-8);
            EXPECT_GT(solved.iterations, 0);
            EXPECT_LT(solved.iterations, 5000);
            EXPECT_GT(solved.seconds, 0.0); // measured
            EXPECT_LT(solved.seconds, 10.0);
            // the locked variables keep their values exactly
            for (const auto &[variable, value] : p.system.locked)
                EXPECT_EQ(solved.values[variable], value);
        }
    }
}

// A preconditioner that does its work cuts the iterations on a badly scaled
// system (D A D, D spanning four decades).
TEST(OpenNLSolvers, PreconditionersCutIterationsOnBadlyScaledSystem)
{
    const int n = 30;
    System s = nl_test::random_square(n, true, 5);
    for (size_t i = 0; i < s.rows.size(); ++i)
        for (auto &[j, a] : s.rows[i])
            a *= std::pow(10.0, i % 4 + (j < n ? j % 4 : 0));
    Solved plain = solve(s, {NL_CG, NL_PRECOND_NONE, 1e-10, 5000});
    for (NLenum preconditioner : {NL_PRECOND_JACOBI, NL_PRECOND_SSOR}) {
        SCOPED_TRACE(preconditioner);
        Solved better = solve(s, {NL_CG, preconditioner, 1e-10, 5000});
        EXPECT_LT(max_difference(plain.values, better.values), 1e-6);
        // Fewer than half the unpreconditioned iterations, not just fewer.
        EXPECT_LT(better.iterations, plain.iterations / 2);
    }
}

TEST(OpenNLSolvers, StartsThatAlreadySolveTakeNoIterations)
{
    // The same seed-3 system, with the locks and the last entry of each row removed and a zero
    // right side. The zero vector then solves it exactly, so the default start already meets the
    // threshold.
    System zero_rhs = nl_test::random_square(10, true, 3);
    zero_rhs.locked.clear();
    zero_rhs.variables = 10;
    for (auto &row : zero_rhs.rows)
        row.pop_back(); // drop the locked column
    for (double &r : zero_rhs.rhs)
        r = 0.0;

    System s = nl_test::random_square(10, true, 3);
    std::vector<double> exact = nl_test::reference_solution(s);
    exact.pop_back();

    for (const Method &m : methods) {
        SCOPED_TRACE(m.name);
        Solved from_zero = solve(zero_rhs, {m.solver, m.preconditioner, 1e-6, 100});
        // With zero iterations the values must stay exactly zero, not merely near it.
        EXPECT_EQ(from_zero.iterations, 0);
        EXPECT_EQ(from_zero.values, std::vector<double>(10, 0.0));
        // the dense solution as the start: its residual is already below
        Solved from_exact = solve(s, {m.solver, m.preconditioner, 1e-6, 100}, exact);
        EXPECT_EQ(from_exact.iterations, 0);
        EXPECT_LT(max_difference(from_exact.values, exact), 1e-15);
    }
}

TEST(OpenNLSolvers, MaximumIterationsHonoured)
{
    System s = nl_test::random_least_squares(60, 30, 17);
    struct Case {
        NLenum solver;
        int inner;
        int kmax;
        int expected;
    };
    // GMRES finishes the cycle in which its count reaches the maximum.
    const Case cases[] = {
        {NL_CG, 5, 3, 3},      {NL_BICGSTAB, 5, 3, 3}, {NL_GMRES, 5, 3, 5},
        {NL_GMRES, 5, 10, 10}, {NL_GMRES, 4, 10, 12},  {NL_CG, 5, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.solver << " kmax " << c.kmax << " m " << c.inner);
        // The fifth setting is the GMRES cycle length m. Threshold 0 means the residual never
        // stops the solver, so only kmax ends it.
        Solved solved = solve(s, {c.solver, NL_PRECOND_NONE, 0.0, c.kmax, c.inner});
        // GMRES with m = 5 and kmax = 3 completes its first cycle, giving 5. With m = 4 and kmax =
        // 10, cycles end at 4, 8 and 12, giving 12.
        EXPECT_EQ(solved.iterations, c.expected);
    }
}

TEST(OpenNLSolvers, DispatchWarnsAndDropsUnsupportedPreconditioners)
{
    struct Case {
        NLenum solver;
        NLenum preconditioner;
        const char *warning; // empty: none
        NLenum preconditioner_after;
    };
    const Case cases[] = {
        {NL_BICGSTAB, NL_PRECOND_SSOR,
         "OpenNL warning in nlSolve(): cannot use SSOR preconditioner with non-symmetric "
         "matrix, switching to Jacobi\n",
         NL_PRECOND_JACOBI},
        {NL_GMRES, NL_PRECOND_JACOBI,
         "OpenNL warning in nlSolve(): Preconditioner not implemented yet for GMRES\n",
         NL_PRECOND_NONE},
        {NL_GMRES, NL_PRECOND_SSOR,
         "OpenNL warning in nlSolve(): Preconditioner not implemented yet for GMRES\n",
         NL_PRECOND_NONE},
        {NL_CG, NL_PRECOND_SSOR, "", NL_PRECOND_SSOR},
        {NL_BICGSTAB, NL_PRECOND_JACOBI, "", NL_PRECOND_JACOBI},
    };
    System s = nl_test::random_square(8, true, 23);
    std::vector<double> expected = nl_test::reference_solution(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.solver << " " << c.preconditioner);
        testing::internal::CaptureStderr();
        NLContext context = nl_test::build(s, {c.solver, c.preconditioner, 1e-12, 1000});
        EXPECT_TRUE(nlSolve());
        // The captured text is compared whole, so an empty expected warning means nothing at all
        // was printed.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
        NLint preconditioner = -1;
        // Read after nlSolve: this shows the dispatch changed the context's own setting, not just
        // the solver it used.
        nlGetIntergerv(NL_PRECONDITIONER, &preconditioner);
        EXPECT_EQ(preconditioner, static_cast<NLint>(c.preconditioner_after));
        // After a fallback the solution must still match the dense one.
        EXPECT_LT(max_difference(nl_test::variable_values(s.variables), expected), 1e-8);
        nlDeleteContext(context);
    }
}

// Systems where a step would divide by zero: a variable no row names (a
// zero diagonal for the preconditioners), a one-variable system solved
// exactly in one step (GMRES's invariant space, BiCGSTAB's ω = 0), and a
// system with every variable locked.
TEST(OpenNLSolvers, BreakdownsGiveFiniteExactResults)
{
    // x0 + x1 = 3, x0 - x1 = 1, 2 x0 = 4: x0 = 2, x1 = 1; x2 is never named
    // and keeps its start.
    System unnamed;
    unnamed.variables = 3;
    unnamed.least_squares = true;
    unnamed.rows = {{{0, 1.0}, {1, 1.0}}, {{0, 1.0}, {1, -1.0}}, {{0, 2.0}}};
    unnamed.rhs = {3.0, 1.0, 4.0};

    // 4 x - 2 = 0
    System single;
    single.variables = 1;
    single.rows = {{{0, 4.0}}};
    single.rhs = {-2.0};

    System all_locked = nl_test::random_least_squares(6, 4, 29);
    all_locked.locked = {{0, 1.5}, {1, -2.0}, {2, 0.0}, {3, 7.0}};

    for (const Method &m : methods) {
        SCOPED_TRACE(m.name);
        // The start gives x2 = 0.25. That value must come back unchanged, with no division by its
        // zero diagonal.
        Solved solved = solve(unnamed, {m.solver, m.preconditioner, 1e-12, 1000}, {0, 0, 0.25});
        EXPECT_NEAR(solved.values[0], 2.0, 1e-10);
        EXPECT_NEAR(solved.values[1], 1.0, 1e-10);
        EXPECT_EQ(solved.values[2], 0.25);

        // Threshold 0 and one step: 4 x with right side -2 gives exactly 0.5.
        if (m.preconditioner != NL_PRECOND_SSOR) {
            solved = solve(single, {m.solver, m.preconditioner, 0.0, 1000});
            EXPECT_EQ(solved.values[0], 0.5);
            EXPECT_EQ(solved.iterations, 1);
        }

        // All four variables locked: the values are the locks, and no iteration runs.
        solved = solve(all_locked, {m.solver, m.preconditioner, 1e-6, 1000});
        EXPECT_EQ(solved.values, (std::vector<double>{1.5, -2.0, 0.0, 7.0}));
        EXPECT_EQ(solved.iterations, 0);
    }
}

} // namespace
