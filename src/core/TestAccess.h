#pragma once

/** The one door through which tests reach a class's internals. A class that tests must look
    inside declares `friend struct TestAccess<ClassName>;` and the tests define the
    specialisation (tests/support). Production code never specialises it. */
template <typename T>
struct TestAccess;
