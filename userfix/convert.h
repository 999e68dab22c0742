// Conversion of user records from the previous form to the current one.
#pragma once

#include <cstdint>
#include <cstdio>

// The run stamp: starts at the run's time and rises by one each time a
// record takes it, so every filled fudate differs.
struct RunStamp {
  int32_t next = 0;
};

// Brings one record to the current form, patching only the fields USERFIX
// owns: fudate and caller_id when 0, the password and the external-program
// block when the record lacks the form marker. A record that already carries
// the marker was converted before, so its password is already scrambled.
void convert_record(uint8_t* rec, RunStamp* stamp, int modulus);

// Cause of a -1 from convert_user_file.
enum ConvertStatus : int {
  kConvertOk = 0,
  kConvertReadError = 1,
  kConvertWriteError = 2,
};
extern int convert_status;

// Copies every whole record of `from` to `to`, converted, printing a User
// line for each. A trailing piece shorter than a record is not copied.
// 1 after the last record, -1 with convert_status on a failed read or write.
int convert_user_file(FILE* from, FILE* to, RunStamp* stamp, int modulus);
