-- The program's registration locks the direct query.
UPDATE ADMMB SET MB010 = 'Y' WHERE MB001 = 'QOPR52';
