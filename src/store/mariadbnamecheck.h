#pragma once

// The MariaDB driver of this Qt passes a CA file on to the client library
// but has no option for the library's check of the server's name against
// its certificate. The driver takes mysql_real_connect from the program,
// which exports its own (mariadbnamecheck.list): that one turns the name
// check on for every connection given a CA file, then connects through the
// library's.
namespace MariaDbNameCheck {

// Whether the driver's connections go through the check: false where the
// program was linked without the export.
bool isActive();

} // namespace MariaDbNameCheck
